#pragma once

// Colour profiles: a named RGB working space, the named CMYK profile and a
// profile opened from ICC bytes with Little CMS. Always held in shared
// pointers; no locks of their own (the colour-space manager's mutex guards
// every use).

#include "ColorManager.h"

#include <QImage>
#include <QString>

#include <lcms2.h>

#include <memory>

class CMSProfile {
public:
    explicit CMSProfile(const QString& name) : m_name(name) {}
    virtual ~CMSProfile() = default;
    CMSProfile(const CMSProfile&) = delete;
    CMSProfile& operator=(const CMSProfile&) = delete;

    virtual QString name() const { return m_name; }

    // The colour lookup image attached to this profile and its cache key.
    void setLut(std::shared_ptr<QImage> lut, const QString& key)
    {
        m_lut = std::move(lut);
        m_lutKey = key;
    }
    const std::shared_ptr<QImage>& lut() const { return m_lut; }
    const QString& lutKey() const { return m_lutKey; }

private:
    QString m_name;
    QString m_lutKey;
    std::shared_ptr<QImage> m_lut;
};

class ProfileRGB : public CMSProfile {
public:
    explicit ProfileRGB(const QString& name);
    // The registry's own instance (compare by pointer).
    const std::shared_ptr<ColorManager::LocalColorSpace>& colorSpace() const { return m_colorSpace; }

private:
    std::shared_ptr<ColorManager::LocalColorSpace> m_colorSpace;
};

class ProfileCMYK : public CMSProfile {
public:
    explicit ProfileCMYK(const QString& name) : CMSProfile(name) {}
};

// Owns its Little CMS handle and closes it once, with the last owner.
class LittleCMSProfile : public CMSProfile {
public:
    explicit LittleCMSProfile(cmsHPROFILE handle) : CMSProfile(QString()), m_handle(handle) {}
    ~LittleCMSProfile() override;
    // The profile's description text; empty without a handle.
    QString name() const override;
    cmsHPROFILE handle() const { return m_handle; }

private:
    cmsHPROFILE m_handle;
};

// The named colour space whose normalised name equals the profile name's;
// sRGB for names holding "sRGB_IEC61966-2-1", Display P3 for all others.
std::shared_ptr<ColorManager::LocalColorSpace> findColorSpace(const QString& name);
