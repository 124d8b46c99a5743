#include "color_test_support.h"

#include "AssertsManager.h"
#include "EnginePaths.h"

#include <QFile>

#include <vector>

namespace colortest {

Curve gammaCurve(double gamma)
{
    Curve c;
    c.type = 1;
    c.params[0] = gamma;
    return c;
}

Curve srgbCurve()
{
    return Curve{};
}

ProfileHandle openProfile(const QByteArray& icc)
{
    return ProfileHandle(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())),
                         [](void* p) {
                             if (p)
                                 cmsCloseProfile(p);
                         });
}

QByteArray saveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size))
        return {};
    QByteArray bytes(int(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

static void setDescription(cmsHPROFILE profile, const QString& description)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description.toUtf8().constData());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

cmsHPROFILE makeRgbProfile(const RgbProfileSpec& spec)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const Primaries& p = spec.primaries;
    const cmsCIExyYTRIPLE primaries{{p.rx, p.ry, 1.0}, {p.gx, p.gy, 1.0}, {p.bx, p.by, 1.0}};
    cmsToneCurve* curves[3];
    for (int i = 0; i < 3; ++i)
        curves[i] = cmsBuildParametricToneCurve(nullptr, spec.curves[i].type, spec.curves[i].params);
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    for (cmsToneCurve* c : curves)
        cmsFreeToneCurve(c);
    if (!profile)
        return nullptr;
    cmsSetDeviceClass(profile, spec.deviceClass);
    setDescription(profile, spec.description);
    return profile;
}

QByteArray rgbIcc(const RgbProfileSpec& spec)
{
    cmsHPROFILE profile = makeRgbProfile(spec);
    const QByteArray bytes = saveProfile(profile);
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

QByteArray builtInIcc(const QString& path)
{
    return AssertsManager::read(path);
}

QByteArray srgbIcc() { return builtInIcc(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1")); }
QByteArray p3Icc() { return builtInIcc(QStringLiteral("cms/rgb/Display P3")); }
QByteArray cmykIcc() { return builtInIcc(QStringLiteral("cms/cmyk/JapanColor2011Coated")); }

QByteArray grayIcc()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    const QByteArray bytes = saveProfile(profile);
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray withDescription(const QByteArray& icc, const QString& description)
{
    ProfileHandle profile = openProfile(icc);
    if (!profile)
        return {};
    setDescription(profile.get(), description);
    return saveProfile(profile.get());
}

QString MemoryKeyValueStore::getKeyValue(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.value(key);
}

void MemoryKeyValueStore::setKeyValue(const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.insert(key, value);
}

bool MemoryKeyValueStore::contains(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.contains(key);
}

void ManagerFixture::SetUp()
{
    ASSERT_TRUE(root.isValid());
    m_previousRoot = orv::paths::workRoot();
    orv::paths::setWorkRoot(root.path());
    m_previousStore = engineServices().keyValueStore;
    engineServices().keyValueStore = [this] { return &store; };
    manager = std::make_unique<ColorSpaceManager>();
}

void ManagerFixture::TearDown()
{
    manager.reset();
    engineServices().keyValueStore = m_previousStore;
    orv::paths::setWorkRoot(m_previousRoot);
}

QString ManagerFixture::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = root.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void ManagerFixture::installWideSurface()
{
    const QString path = writeFile(QStringLiteral("wide-display.icc"), p3Icc());
    const OrvSurfaceProfileUpdateResult r = manager->updateSurfaceProfile(path, true);
    ASSERT_EQ(r.status, 1);
    ASSERT_TRUE(manager->isSupportWideGamut());
}

uint pack(int r, int g, int b, int a)
{
    return uint(r) << 24 | uint(g) << 16 | uint(b) << 8 | uint(a);
}

} // namespace colortest
