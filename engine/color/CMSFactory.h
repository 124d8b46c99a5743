#pragma once

// Makes every profile, transform and colour lookup image of colour
// management. Stateless; failures give empty results, never exceptions.

#include "CMSProfile.h"
#include "CMSTransform.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <lcms2.h>

#include <functional>
#include <memory>

class CMSFactory {
public:
    CMSFactory() = delete;

    // A ProfileCMYK when cmyk is set, else a ProfileRGB; null for an empty name.
    static std::shared_ptr<CMSProfile> createProfile(const QString& name, bool cmyk);
    // A LittleCMSProfile; null (with a log line) for bytes that do not parse.
    static std::shared_ptr<CMSProfile> createProfileFromIcc(const QByteArray& icc);

    // To a ProfileCMYK: a lookup transform over its image, keyed by its name.
    // To a ProfileRGB: a TransformRGB between the two named profiles.
    static std::shared_ptr<CMSTransform> createTransform(const std::shared_ptr<CMSProfile>& source,
                                                         const std::shared_ptr<CMSProfile>& destination);
    // As above, but a lookup transform is keyed by the destination's lutKey.
    static std::shared_ptr<CMSTransform> createTransform(const std::shared_ptr<CMSProfile>& source,
                                                         const std::shared_ptr<CMSProfile>& destination,
                                                         const std::shared_ptr<CMSProfile>& third);
    // A to B: a lookup transform for a CMYK A, a TransformRGB over two Little
    // CMS float transforms for two ICC profiles, else nothing.
    static QList<std::shared_ptr<CMSTransform>> createSurfaceTransforms(const std::shared_ptr<CMSProfile>& a,
                                                                         const std::shared_ptr<CMSProfile>& b);
    // RGBA bytes to CMYK bytes, and CMYK floats (0..100) to RGBA floats.
    static std::shared_ptr<CMSTransform> createCmykTransform(const std::shared_ptr<CMSProfile>& rgb,
                                                             const std::shared_ptr<CMSProfile>& cmyk);

    // 8-bit RGBA pixels through 8-bit CMYK and back (perceptual); alpha kept.
    static QByteArray roundTripCmyk(cmsHPROFILE cmyk, cmsHPROFILE rgb, const QByteArray& pixels);
    // 8-bit RGBA pixels of src through the intermediate profile in float
    // (CMYK or RGBA) to dst; alpha kept. Empty when stop answered true before
    // the last pixel.
    static QByteArray roundTripFloat(bool cmyk, cmsHPROFILE mid, cmsHPROFILE dst, cmsHPROFILE src,
                                     const QByteArray& pixels, const std::function<bool()>& stop = {});

    // A 4096 x 4096 lookup image from its raw file; null for any other size.
    static std::shared_ptr<QImage> loadLutImage(const QString& path);
    static std::shared_ptr<QImage> lutImageFromBytes(int width, int height, const QByteArray& bytes);
};
