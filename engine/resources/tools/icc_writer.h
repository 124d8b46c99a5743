#pragma once

#include <lcms2.h>

#include <string>

// Saves a profile with a fixed creation date, so that builds are repeatable.
bool saveProfileReproducibly(cmsHPROFILE profile, const std::string& path);

// Sets the description and copyright texts.
void setProfileTexts(cmsHPROFILE profile, const char* description, const char* copyright);

// A CMYK output profile characterised by the FOGRA39 measurements (an
// ISO 12647-2 coated offset print) read from an Argyll .ti3 file.
cmsHPROFILE buildCmykProfile(const std::string& ti3Path, std::string* error);
