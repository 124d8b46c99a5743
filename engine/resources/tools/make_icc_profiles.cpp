// Build tool: writes the engine's built-in ICC profiles, the RGB ones from
// their published primaries and the CMYK one from free characterisation data.
#include "icc_writer.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// IEC 61966-2-1 transfer function as an ICC parametric curve of type 4.
cmsToneCurve* srgbCurve()
{
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

cmsHPROFILE rgbProfile(const cmsCIExyYTRIPLE& primaries, const char* description)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curve = srgbCurve();
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (profile)
        setProfileTexts(profile, description, "No copyright, use freely");
    return profile;
}

bool writeProfile(cmsHPROFILE profile, const std::string& path)
{
    const bool ok = profile && saveProfileReproducibly(profile, path);
    if (profile)
        cmsCloseProfile(profile);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

void setProfileTexts(cmsHPROFILE profile, const char* description, const char* copyright)
{
    for (auto [tag, text] : {std::pair{cmsSigProfileDescriptionTag, description}, std::pair{cmsSigCopyrightTag, copyright}}) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", text);
        cmsWriteTag(profile, tag, mlu);
        cmsMLUfree(mlu);
    }
}

bool saveProfileReproducibly(cmsHPROFILE profile, const std::string& path)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size))
        return false;
    std::vector<unsigned char> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return false;
    // dateTimeNumber at offset 24: 2024-01-01 00:00:00, big-endian shorts.
    const unsigned char date[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data() + 24, date, sizeof date);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <sRGB out> <Display P3 out> <CMYK out> <FOGRA39 .ti3>\n", argv[0]);
        return 2;
    }
    const cmsCIExyYTRIPLE srgb{{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}};
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    bool ok = writeProfile(rgbProfile(srgb, "sRGB IEC61966-2.1"), argv[1]);
    ok = writeProfile(rgbProfile(p3, "Display P3"), argv[2]) && ok;
    std::string error;
    cmsHPROFILE cmyk = buildCmykProfile(argv[4], &error);
    if (!cmyk)
        std::fprintf(stderr, "CMYK profile: %s\n", error.c_str());
    ok = writeProfile(cmyk, argv[3]) && ok;
    return ok ? 0 : 1;
}
