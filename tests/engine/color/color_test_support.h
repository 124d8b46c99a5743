#pragma once

// ICC profiles made for the tests, an in-memory engine key-value store and a
// fixture that gives each test its own work root and colour-space manager.

#include "ColorSpaceManager.h"
#include "EngineServices.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <functional>
#include <memory>
#include <mutex>

namespace colortest {

// Colour-space names as the manager knows them.
inline const QString kSrgb = QStringLiteral("sRGB_IEC61966-2-1");
inline const QString kP3 = QStringLiteral("Display P3");
inline const QString kP3Compat = QStringLiteral("Display P3(兼容)");
inline const QString kCmyk = QStringLiteral("JapanColor2011Coated");

struct Primaries {
    double rx, ry, gx, gy, bx, by;
};
inline constexpr Primaries kSrgbPrimaries{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
inline constexpr Primaries kP3Primaries{0.68, 0.32, 0.265, 0.69, 0.15, 0.06};
inline constexpr Primaries kAdobePrimaries{0.64, 0.33, 0.21, 0.71, 0.15, 0.06};

// A tone curve by Little CMS parametric type and parameters.
struct Curve {
    int type = 4;
    double params[7] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045, 0, 0};
};
Curve gammaCurve(double gamma);
Curve srgbCurve();

struct RgbProfileSpec {
    Primaries primaries = kSrgbPrimaries;
    Curve curves[3];
    QString description = QStringLiteral("Test RGB");
    cmsProfileClassSignature deviceClass = cmsSigDisplayClass;
};

// Owns a Little CMS profile handle.
using ProfileHandle = std::unique_ptr<void, void (*)(void*)>;
ProfileHandle openProfile(const QByteArray& icc);

QByteArray saveProfile(cmsHPROFILE profile);
cmsHPROFILE makeRgbProfile(const RgbProfileSpec& spec);
QByteArray rgbIcc(const RgbProfileSpec& spec);
// The built-in profiles of the resource tree.
QByteArray builtInIcc(const QString& path);
QByteArray srgbIcc();
QByteArray p3Icc();
QByteArray cmykIcc();
QByteArray grayIcc();
// The ICC description of a profile replaced.
QByteArray withDescription(const QByteArray& icc, const QString& description);

// The engine database's key-value table, in memory.
class MemoryKeyValueStore : public KeyValueStore {
public:
    QString getKeyValue(const QString& key) override;
    void setKeyValue(const QString& key, const QString& value) override;
    bool contains(const QString& key);

private:
    std::mutex m_mutex;
    QHash<QString, QString> m_values;
};

// A work root of its own, the key-value store installed, a fresh manager.
class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes bytes into the work root and answers the file's path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    // A wide-gamut surface: a Display P3 display profile installed.
    void installWideSurface();

    QTemporaryDir root;
    MemoryKeyValueStore store;
    std::unique_ptr<ColorSpaceManager> manager;

private:
    QString m_previousRoot;
    std::function<KeyValueStore*()> m_previousStore;
};

uint pack(int r, int g, int b, int a);

} // namespace colortest
