#pragma once

// Colours as Little CMS converts them between the engine's built-in ICC
// profiles ("cms/rgb/…", "cms/cmyk/…"): the references the canvas display
// and the picture import are checked against.

#include <QByteArray>
#include <QString>

namespace orv::test {

inline const QString kSrgbProfilePath = QStringLiteral("cms/rgb/sRGB_IEC61966-2-1");
inline const QString kP3ProfilePath = QStringLiteral("cms/rgb/Display P3");
inline const QString kCmykProfilePath = QStringLiteral("cms/cmyk/JapanColor2011Coated");

// RGBA bytes from one RGB profile into another, converted in float with
// the given intent, clamped and rounded; alpha kept. Empty when a profile
// or the transform cannot be made.
QByteArray lcmsRgbToRgb(const QString& fromProfile, const QString& toProfile, const QByteArray& rgba, int intent);

// RGBA bytes of an RGB profile through a CMYK profile (in float) onto a
// shown RGB profile, perceptual: the soft proof. Alpha kept.
QByteArray lcmsProofThroughCmyk(const QString& rgbProfile, const QString& cmykProfile, const QString& shownProfile,
                                const QByteArray& rgba);

// The largest difference of a colour channel (R, G, B) between two equally
// long RGBA buffers; 256 when the sizes differ.
int worstRgbDifference(const QByteArray& a, const QByteArray& b);

} // namespace orv::test
