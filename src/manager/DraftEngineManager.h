#pragma once

#include <OrvSurfaceProfile.h>

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QScreen;
class QWindow;

namespace orv::app {

// The engine's static API for the screens and the program's services:
// folders, canvas limits, zipping, colour extraction, the current user and
// whether a canvas view can be made here. It also reports display
// configuration changes and the revision of the display's colour profile.
class DraftEngineManager : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
    Q_PROPERTY(qulonglong surfaceProfileRevision READ surfaceProfileRevision NOTIFY surfaceProfileRevisionChanged)

public:
    // The process-wide instance, made on first use. Made after the
    // application object, it watches the displays.
    static DraftEngineManager* instance();

    explicit DraftEngineManager(QObject* parent = nullptr);
    ~DraftEngineManager() override;

    qulonglong surfaceProfileRevision() const { return m_surfaceProfileRevision; }

    // The OpenGL version that a canvas view's context would have; made is
    // false when no context can be made at all. Off the GUI thread nothing
    // is probed (probed false) and the engine's answer stands.
    struct GLProbe {
        bool probed = true;
        bool made = false;
        int major = 0;
        int minor = 0;
    };
    using GLProbeFn = std::function<GLProbe()>;
    // Replaces the probe (the default makes a context once and keeps its answer).
    void setGLProbe(GLProbeFn probe);

    // Re-reads the display's colour profile for a window; the default asks
    // the engine.
    using SurfaceRefresh = std::function<OrvSurfaceProfileUpdateResult(QWindow*)>;
    void setSurfaceRefresh(SurfaceRefresh refresh);

    // Follows the application's native messages and its screens; called once
    // for the process-wide instance.
    void watchDisplays();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

public slots:
    int calcMaxLayerCount(int w, int h);
    int getMinCanvasWidth();
    int getMaxCanvasHeight();
    QVariantMap canCreatePaintView();
    void setUser(int uid, const QString& nickName, const QString& realName);
    void setColorSpaceManagerState(QWindow* window);
    bool refreshDisplaySurface(QWindow* window);
    bool zip(const QString& targetZipPath, const QStringList& srcFiles, const QStringList& namesInZip,
             bool preserveFileTimestamp = false);
    QList<uint> extractColorsFromImage(const QString& path, int count);
    qlonglong getOrvinaDiskBytes();
    QString getWorkRootPath();
    QString getDraftsDirPath();
    QString getTmpDirPath();
    QString genNewTmpFilePath();
    QString getDmpFilesPath();
    QString getGLInfoForDictionary();

signals:
    void surfaceProfileRevisionChanged();
    void displayConfigurationChanged();

private:
    void watchScreen(QScreen* screen);
    void applySurfaceRevision(qulonglong revision);
    GLProbe probeGL();

    qulonglong m_surfaceProfileRevision = 0;
    GLProbeFn m_glProbe;
    SurfaceRefresh m_surfaceRefresh;
    bool m_glProbed = false;
    GLProbe m_glProbeResult;
    bool m_watching = false;
};

} // namespace orv::app
