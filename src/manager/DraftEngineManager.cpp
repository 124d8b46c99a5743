#include "manager/DraftEngineManager.h"

#include <OrvEngine.h>
#include <OrvPaint.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QThread>

namespace orv::app {
namespace {

constexpr unsigned kWmDisplayChange = 0x007E;

// The head of a Windows MSG: only what the filter reads.
struct WindowsMessageHead {
    void* hwnd;
    unsigned int message;
};

// A canvas view refuses any context of OpenGL 4.0 or older; the pre-check
// uses the same rule and the same texts, so the two never disagree.
constexpr int kCodeNoContext = 3;
constexpr int kCodeOldGL = 4;

QString refusalText(int code, int major, int minor)
{
    if (code == kCodeNoContext)
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的OpenGL环境异常，请重启Orvina再试！"));
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。\n请升级显卡驱动后再次尝试！"))
        .arg(major)
        .arg(minor);
}

DraftEngineManager::GLProbe probeDefaultContext()
{
    DraftEngineManager::GLProbe probe;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        probe.probed = false;
        return probe;
    }
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.setFormat(surface.requestedFormat());
    if (!context.create())
        return probe;
    probe.made = true;
    probe.major = context.format().majorVersion();
    probe.minor = context.format().minorVersion();
    return probe;
}

} // namespace

DraftEngineManager* DraftEngineManager::instance()
{
    static DraftEngineManager* const manager = [] {
        auto* made = new DraftEngineManager();
        if (QCoreApplication::instance())
            made->watchDisplays();
        return made;
    }();
    return manager;
}

DraftEngineManager::DraftEngineManager(QObject* parent) : QObject(parent) {}

DraftEngineManager::~DraftEngineManager()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void DraftEngineManager::setGLProbe(GLProbeFn probe)
{
    m_glProbe = std::move(probe);
    m_glProbed = false;
}

void DraftEngineManager::setSurfaceRefresh(SurfaceRefresh refresh) { m_surfaceRefresh = std::move(refresh); }

DraftEngineManager::GLProbe DraftEngineManager::probeGL()
{
    if (m_glProbe)
        return m_glProbe();
    if (!m_glProbed) {
        m_glProbeResult = probeDefaultContext();
        m_glProbed = m_glProbeResult.made;
    }
    return m_glProbeResult;
}

void DraftEngineManager::watchDisplays()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (m_watching || !app)
        return;
    m_watching = true;
    app->installNativeEventFilter(this);
    // Without Windows messages the screens tell about display changes.
    auto* gui = qobject_cast<QGuiApplication*>(app);
    if (!gui)
        return;
    connect(gui, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        emit displayConfigurationChanged();
    });
    connect(gui, &QGuiApplication::screenRemoved, this, [this](QScreen*) { emit displayConfigurationChanged(); });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void DraftEngineManager::watchScreen(QScreen* screen)
{
    // A screen reported twice is still watched once.
    connect(screen, &QScreen::geometryChanged, this, &DraftEngineManager::displayConfigurationChanged,
            Qt::UniqueConnection);
}

bool DraftEngineManager::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Only Windows messages have the MSG layout; anything else (an XCB
    // event on Linux) is not read.
    if (message && (eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG")) {
        const auto* msg = static_cast<const WindowsMessageHead*>(message);
        if (msg->message == kWmDisplayChange)
            emit displayConfigurationChanged();
    }
    return false;
}

int DraftEngineManager::calcMaxLayerCount(int w, int h) { return OrvEngine::calcMaxLayerCount(w, h); }

int DraftEngineManager::getMinCanvasWidth() { return OrvEngine::getMinCanvasWidth(); }

int DraftEngineManager::getMaxCanvasHeight() { return OrvEngine::getMaxCanvasHeight(); }

QVariantMap DraftEngineManager::canCreatePaintView()
{
    CreatePaintErrorInfo info;
    bool success = OrvEngine::canCreatePaintView(&info);
    if (success) {
        // The engine lets an OpenGL version it never read pass; the view
        // itself would then refuse, so the version is read here.
        const GLProbe gl = probeGL();
        if (gl.probed && (!gl.made || gl.minor + 10 * gl.major <= 40)) {
            success = false;
            info.code = gl.made ? kCodeOldGL : kCodeNoContext;
            info.message = refusalText(info.code, gl.major, gl.minor);
            qInfo().noquote() << "canCreatePaintView" << info.message;
        }
    }
    return {{QStringLiteral("success"), success},
            {QStringLiteral("code"), int(info.code)},
            {QStringLiteral("error"), info.message},
            {QStringLiteral("showDriverUpgrade"), info.code == kCodeOldGL}};
}

void DraftEngineManager::setUser(int uid, const QString& nickName, const QString& realName)
{
    OrvEngine::setUser(uid, 0, nickName, realName);
}

void DraftEngineManager::applySurfaceRevision(qulonglong revision)
{
    if (revision == m_surfaceProfileRevision)
        return;
    m_surfaceProfileRevision = revision;
    emit surfaceProfileRevisionChanged();
}

void DraftEngineManager::setColorSpaceManagerState(QWindow* window) { refreshDisplaySurface(window); }

bool DraftEngineManager::refreshDisplaySurface(QWindow* window)
{
    const OrvSurfaceProfileUpdateResult result =
        m_surfaceRefresh ? m_surfaceRefresh(window) : OrvEngine::refreshDisplaySurface(window);
    applySurfaceRevision(qulonglong(result.revision));
    return result.changed;
}

bool DraftEngineManager::zip(const QString& targetZipPath, const QStringList& srcFiles, const QStringList& namesInZip,
                             bool preserveFileTimestamp)
{
    return OrvEngine::zip(targetZipPath, srcFiles, namesInZip, preserveFileTimestamp);
}

QList<uint> DraftEngineManager::extractColorsFromImage(const QString& path, int count)
{
    return OrvEngine::extractColorsFromImage(path, count);
}

qlonglong DraftEngineManager::getOrvinaDiskBytes() { return OrvEngine::getOrvinaDiskBytes(); }

QString DraftEngineManager::getWorkRootPath() { return OrvEngine::getWorkRootPath(); }

QString DraftEngineManager::getDraftsDirPath() { return OrvEngine::getDraftsDirPath(); }

QString DraftEngineManager::getTmpDirPath() { return OrvEngine::getTmpDirPath(); }

QString DraftEngineManager::genNewTmpFilePath() { return OrvEngine::genNewTmpFilePath(); }

QString DraftEngineManager::getDmpFilesPath() { return OrvEngine::getDmpFilesPath(); }

QString DraftEngineManager::getGLInfoForDictionary() { return OrvEngine::getGLInfoForDictionary(); }

} // namespace orv::app
