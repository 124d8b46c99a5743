#pragma once

// The engine's colour-space manager as the colour picker tests see it: a
// fresh real manager in a work root of its own, or a small stand-in for the
// answers the real one never gives; each put in the engine's place for the
// life of one object.

#include "AssertsManager.h"
#include "ColorSpaceManager.h"
#include "EngineServices.h"
#include "OrvEngine.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace colourtest {

class ScopedColourSpace {
public:
    explicit ScopedColourSpace(OrvColorSpaceManager* manager) : m_saved(engineServices().colorSpaceManager)
    {
        if (manager)
            engineServices().colorSpaceManager = [manager] { return manager; };
        else
            engineServices().colorSpaceManager = nullptr;
    }
    ~ScopedColourSpace() { engineServices().colorSpaceManager = m_saved; }
    ScopedColourSpace(const ScopedColourSpace&) = delete;
    ScopedColourSpace& operator=(const ScopedColourSpace&) = delete;

private:
    std::function<OrvColorSpaceManager*()> m_saved;
};

// A fresh engine manager, installed as the engine's, in a temporary work
// root (the CMYK lookup files go there).
class EngineColourSpace {
public:
    EngineColourSpace() : m_savedRoot(OrvEngine::getWorkRootPath())
    {
        OrvEngine::setWorkRootPath(m_root.path());
        m_manager = std::make_unique<ColorSpaceManager>();
        m_scope = std::make_unique<ScopedColourSpace>(m_manager.get());
    }
    ~EngineColourSpace()
    {
        m_scope.reset();
        m_manager.reset();
        OrvEngine::setWorkRootPath(m_savedRoot);
    }

    bool valid() const { return m_root.isValid(); }
    ColorSpaceManager& manager() { return *m_manager; }

    // Makes the built-in Display P3 profile the display surface, so sRGB
    // colours change on their way to it. True when the revision went up.
    bool installP3Surface()
    {
        const QString path = m_root.filePath(QStringLiteral("display-p3.icc"));
        QFile file(path);
        const QByteArray icc = AssertsManager::read(QStringLiteral("cms/rgb/Display P3"));
        if (icc.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(icc) != icc.size())
            return false;
        file.close();
        const quint64 before = m_manager->getRevision();
        m_manager->updateSurfaceProfile(path, true);
        return m_manager->getRevision() > before;
    }

private:
    QTemporaryDir m_root;
    QString m_savedRoot;
    std::unique_ptr<ColorSpaceManager> m_manager;
    std::unique_ptr<ScopedColourSpace> m_scope;
};

// Answers set by the test; by default colour management on, nothing
// converted, RGB working space.
class FakeColourSpace : public OrvColorSpaceManager {
public:
    bool supported = true;
    bool cmyk = false;
    quint64 revision = 0;
    std::function<QByteArray(const QByteArray&)> pixels = [](const QByteArray& in) { return in; };
    std::function<uint(uint)> toSurface = [](uint rgba) { return rgba; };
    std::function<uint(uint)> fromSurface = [](uint rgba) { return rgba; };
    QByteArray cmykPercent;
    QByteArray rgbFromCmyk;
    int pixelCalls = 0;

    bool isSupportWideGamut() override { return false; }
    bool isWideGamutSurface() override { return false; }
    bool isSupportColorSpace() override { return supported; }
    bool isSupportCmykColorModel() override { return true; }
    bool isCurrentCmyk() override { return cmyk; }
    bool isCurrentDisplayP3() override { return false; }
    bool isCurrentSrgb() override { return !cmyk; }
    bool needColorTransform() override { return supported; }
    QStringList getIccNames(int) override { return {}; }
    bool setColorSpace(const QString&) override { return false; }
    QString getDefaultIccName() override { return {}; }
    QString getColorSpaceDisplayName(const QString& fallback) override { return fallback; }
    QString getColorSpaceShort(const QString& name) override { return name; }
    uint toSurfaceColor(uint rgba) override { return toSurface(rgba); }
    uint toSurfaceColorForCanvas(uint rgba) override { return toSurface(rgba); }
    uint fromDisplayP3Color(uint rgba) override { return rgba; }
    QList<float> rgbaToCmyk(uint) override { return {}; }
    QByteArray rgbaPixelsToCmyk(const QByteArray&) override { return {}; }
    QList<float> cmykToRgba(const QList<float>&) override { return {}; }
    QByteArray rgbaToCmykPercent(int, int, int, int) override { return cmykPercent; }
    QByteArray cmykPercentToRgba(int, int, int, int) override { return rgbFromCmyk; }
    uint fromSurfaceColor(uint rgba) override { return fromSurface(rgba); }
    quint64 getRevision() override { return revision; }
    uint toSurfaceColorForUi(uint rgba) override { return toSurface(rgba); }
    uint fromSurfaceColorAlias(uint rgba) override { return fromSurface(rgba); }
    QByteArray toSurfacePixels(const QByteArray& rgba) override
    {
        ++pixelCalls;
        return pixels(rgba);
    }
};

} // namespace colourtest
