#pragma once

// The engine's colour-management service: the document's current colour
// space among the built-in ICC profiles (RGB or CMYK model), its profiles and
// transforms, the display surface profile with its revision, the CMYK lookup
// images and their disk cache, and the shader parameters the canvas draws
// with.
//
// Every field below is guarded by one recursive mutex; any thread may call
// (the host's GUI thread, the render thread, engine workers and the CMYK
// preparation thread). Only the two wide-gamut flags and the constant
// support flags are read without it.

#include "OrvColorSpaceManager.h"
#include "OrvSurfaceProfile.h"

#include "color/CMSProfile.h"
#include "color/CMSTransform.h"
#include "color/OpenGlTransformParams.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class ColorSpaceManager : public OrvColorSpaceManager {
public:
    using GlParamsList = QList<std::shared_ptr<OpenGlTransformParams>>;

    // The process-wide instance, built on first use.
    static ColorSpaceManager* getInstance();

    // Instances besides the process-wide one serve tests.
    ColorSpaceManager();
    // Waits for CMYK preparation threads still running.
    ~ColorSpaceManager() override;

    // --- The host's interface ---
    bool isSupportWideGamut() override { return m_wideGamutSurface.load(); }
    bool isWideGamutSurface() override { return m_wideGamutSurface2.load(); }
    bool isSupportColorSpace() override { return m_supportColorSpace; }
    bool isSupportCmykColorModel() override { return m_supportCmykColorModel; }
    bool isCurrentCmyk() override;
    bool isCurrentDisplayP3() override;
    bool isCurrentSrgb() override;
    // The name given to the last accepted setColorSpace.
    QString currentColorSpaceName();
    bool needColorTransform() override;
    QStringList getIccNames(int colorModel) override;
    bool setColorSpace(const QString& name) override;
    QString getDefaultIccName() override;
    QString getColorSpaceDisplayName(const QString& fallback) override;
    QString getColorSpaceShort(const QString& name) override;
    uint toSurfaceColor(uint rgba) override;
    uint toSurfaceColorForCanvas(uint rgba) override { return toSurfaceColor(rgba); }
    uint fromDisplayP3Color(uint rgba) override;
    QList<float> rgbaToCmyk(uint rgba) override;
    QByteArray rgbaPixelsToCmyk(const QByteArray& rgba) override;
    QList<float> cmykToRgba(const QList<float>& cmyk) override;
    QByteArray rgbaToCmykPercent(int r, int g, int b, int a) override;
    QByteArray cmykPercentToRgba(int c, int m, int y, int k) override;
    uint fromSurfaceColor(uint rgba) override;
    quint64 getRevision() override;
    uint toSurfaceColorForUi(uint rgba) override { return toSurfaceColor(rgba); }
    uint fromSurfaceColorAlias(uint rgba) override { return fromSurfaceColor(rgba); }
    QByteArray toSurfacePixels(const QByteArray& rgba) override;

    // --- Names ---
    // "Display P3(兼容)" is "Display P3"; other names are kept.
    static QString normalizeColorSpaceName(const QString& name);
    // False for an empty name; else whether a CMYK profile name contains it.
    bool isCmykColorSpace(const QString& name);

    // --- Display surface ---
    OrvSurfaceProfileUpdateResult updateSurfaceProfile(const QString& profilePath, bool wideGamut);
    // Whether ICC bytes make a usable display profile; logs the failed stage.
    static bool validateDisplayProfile(const QByteArray& icc);
    void initCMSTransformToSurface();
    void resetSurface();
    void ensureSurfaceProfile();

    // --- CMYK lookup images ---
    QString cacheFolder(int colorModel);
    bool isCacheFileValid(const QString& path);
    std::shared_ptr<QImage> buildGamutLut(const std::shared_ptr<CMSProfile>& cmykIcc,
                                          const std::shared_ptr<CMSProfile>& rgbIcc, int power, const QString& path);
    std::shared_ptr<QImage> buildSurfaceLut(const std::shared_ptr<CMSProfile>& cmykIcc,
                                            const std::shared_ptr<CMSProfile>& surfaceIcc,
                                            const std::shared_ptr<CMSProfile>& proofRgbIcc, int power,
                                            const QString& path, const std::function<bool()>& stop = {});
    std::shared_ptr<QImage> gamutLutFor(const std::shared_ptr<CMSProfile>& cmykIcc,
                                        const std::shared_ptr<CMSProfile>& rgbIcc, const QString& path);
    // spare: a build made ahead of need, which stops with nothing when a
    // caller that needs the image now comes, or when the manager ends.
    std::shared_ptr<QImage> surfaceLutFor(const std::shared_ptr<CMSProfile>& cmykIcc, const QString& basePath,
                                          bool spare = false);
    // Prepares the surface image of the built-in CMYK profile on a new
    // thread; with wait, returns when that thread has ended. A spare
    // preparation (without wait) runs at the lowest priority and gives way
    // as surfaceLutFor's spare build does: opening a draft prepares the
    // image so, in case a CMYK canvas comes, without slowing the painting.
    void initCmykColorSpace(bool wait, bool spare = false);
    // A description made fit to be part of a cache file name: no separators,
    // no control or reserved characters, bounded length.
    static QString fileNamePart(const QString& description);

    // --- Shader parameters and helpers ---
    static std::shared_ptr<OpenGlTransformParams> makeGlParams(const std::shared_ptr<CMSTransform>& transform);
    // The step that brings a placed picture into the canvas space; a
    // picture without a colour space is taken as sRGB.
    GlParamsList imageGlParams(const QImage& image);
    GlParamsList applyColorSpaceForView(const QString& name);
    GlParamsList surfaceGlParams();
    static bool isDisplayP3Profile(const QByteArray& icc);
    QByteArray currentIccData();

    // Profile sources: an absolute file path is a disk file; anything else
    // names a file of the built-in resource tree.
    static bool profileSourceExists(const QString& path);

    static constexpr const char* kSrgbName = "sRGB_IEC61966-2-1";
    static constexpr const char* kDisplayP3Name = "Display P3";
    static constexpr const char* kDisplayP3CompatName = "Display P3(兼容)";
    static constexpr const char* kCmykName = "JapanColor2011Coated";

private:
    // Names and selection.
    QStringList currentModelIccNames();
    QStringList listIccNames(int colorModel);
    void setColorModel(int model);
    void selectColorSpace(const QString& name);
    void releaseTransforms();

    // Profiles and transforms, built lazily.
    std::shared_ptr<CMSProfile> loadIccProfile(const QString& path, bool fromResources);
    std::shared_ptr<CMSProfile> namedProfile(const QString& path);
    void ensureSrgbProfiles();
    void ensureP3Profiles();
    void ensureProofRgbProfile();
    void ensureCurrentProfiles();
    void ensureSrgbToP3();
    void ensureP3ToSrgb();
    void ensureSrgbSideTransforms();
    void ensureP3SideTransforms();
    void ensureProofCmykTransform();

    // CMYK lookup images.
    std::shared_ptr<QImage> loadOrBuildLut(const QString& path, const std::function<std::shared_ptr<QImage>()>& build);
    std::shared_ptr<QImage> writeLut(const QByteArray& bytes, int side, const QString& path);
    void prepareCmykSurface(const QString& name, bool spare);
    void reapFinishedThreads();

    const QString m_srgbProfilePath;
    const QString m_p3ProfilePath;
    const bool m_supportColorSpace = true;
    const bool m_supportCmykColorModel = true;

    int m_colorModel = 0;
    QString m_iccFolder;
    QStringList m_currentModelIccNames;
    QString m_currentColorSpace;
    QStringList m_iccNameCache[4];

    std::shared_ptr<CMSProfile> m_srgbProfile, m_p3Profile, m_currentProfile;
    std::shared_ptr<CMSProfile> m_srgbIccProfile, m_p3IccProfile, m_currentIccProfile;
    std::shared_ptr<CMSProfile> m_proofRgbIccProfile;
    std::shared_ptr<CMSProfile> m_surfaceIccProfile;

    std::shared_ptr<CMSTransform> m_srgbSideMarker, m_p3SideMarker;
    std::shared_ptr<CMSTransform> m_srgbCmykTransform, m_p3CmykTransform;
    std::shared_ptr<CMSTransform> m_srgbToP3, m_p3ToSrgb;
    QList<std::shared_ptr<CMSTransform>> m_toSurfaceTransforms, m_fromSurfaceTransforms;
    std::shared_ptr<CMSTransform> m_proofCmykTransform;

    QString m_surfaceProfilePath;
    QString m_surfaceProfileHash;
    // Two copies of one flag (isSupportWideGamut, isWideGamutSurface), read
    // without the lock.
    std::atomic<bool> m_wideGamutSurface{false};
    std::atomic<bool> m_wideGamutSurface2{false};
    // Read without the lock: every frame asks for it, and the lock may be
    // held for seconds while a lookup image is built.
    std::atomic<quint64> m_revision{0};

    // std::recursive_mutex rather than QRecursiveMutex: the same lock, and
    // ThreadSanitizer sees it.
    mutable std::recursive_mutex m_mutex;
    using Lock = std::lock_guard<std::recursive_mutex>;

    // CMYK preparation threads: owned here and joined, never detached, so
    // none outlives the manager. Guarded by m_threadsMutex, not m_mutex.
    struct Preparation {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_threadsMutex;
    std::list<Preparation> m_preparations;
    // One surface lookup build at a time, outside m_mutex.
    std::mutex m_surfaceLutBuildMutex;
    // Callers waiting for a surface image they need now, and the manager's
    // end: a spare build stops for either.
    std::atomic<int> m_surfaceLutWanted{0};
    std::atomic<bool> m_ending{false};
};
