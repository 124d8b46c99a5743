#include "OrvGLView.h"

#include "GLCapabilities.h"
#include "OrvEngine.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStorageInfo>

namespace {
constexpr uint64_t kMinAvailMemBytes = 536870912ull; // 512 MiB
constexpr int64_t kMinDiskFreeBytes = 1073741824ll;  // 1 GiB
constexpr uint64_t kMiB = 1024ull * 1024ull;

QString glInfoRecord(const GLCapabilities& caps, const DeviceFacts& facts)
{
    QJsonObject o;
    o.insert(QStringLiteral("glRender"), caps.renderer);
    o.insert(QStringLiteral("glMajor"), caps.major);
    o.insert(QStringLiteral("glMinor"), caps.minor);
    o.insert(QStringLiteral("glExtFetch"), caps.extFetch);
    o.insert(QStringLiteral("glArmFetch"), caps.armFetch);
    o.insert(QStringLiteral("glLoadStore"), caps.loadStore);
    o.insert(QStringLiteral("glArbLock"), caps.arbLock);
    o.insert(QStringLiteral("glNvLock"), caps.nvLock);
    o.insert(QStringLiteral("glUseLock"), caps.can_use_interlock_ext);
    o.insert(QStringLiteral("glMB"), caps.supportMemoryBarrier);
    o.insert(QStringLiteral("glMBBR"), caps.supportMemoryBarrierByRegion);
    o.insert(QStringLiteral("glFinish"), caps.drawCallUseGlFinish);
    // The probe reports video memory in KB; no adapter query exists here.
    o.insert(QStringLiteral("glMem"), qint64(caps.DEDICATED_VIDMEM_NVX / 1024));
    o.insert(QStringLiteral("totalMem"), qint64(facts.totalMemBytes / kMiB));
    o.insert(QStringLiteral("availMem"), qint64(facts.availMemBytes / kMiB));
    // QJsonObject sorts its keys; the record keeps the documented order.
    static const char* const kOrder[] = {"glRender", "glMajor",  "glMinor", "glExtFetch", "glArmFetch",
                                         "glLoadStore", "glArbLock", "glNvLock", "glUseLock", "glMB",
                                         "glMBBR",   "glFinish", "glMem",   "totalMem",   "availMem"};
    QStringList parts;
    for (const char* key : kOrder) {
        QJsonObject one;
        one.insert(QLatin1String(key), o.value(QLatin1String(key)));
        QByteArray text = QJsonDocument(one).toJson(QJsonDocument::Compact);
        parts << QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
} // namespace

QSGRenderNode::StateFlags OrvGLView::changedStates() const
{
    return RenderTargetState | ViewportState | BlendState | ColorState | ScissorState;
}

QRectF OrvGLView::rect() const { return QRectF(QPointF(0, 0), m_itemSize); }

void OrvGLView::setQuickItem(QQuickItem* item)
{
    if (!isCurrentAndNotClosing() || !item)
        return;
    quickItem = item;
    QQuickWindow* itemWindow = item->window();
    window = itemWindow;
    m_itemSize = item->size().toSize();
    if (!itemWindow)
        return;
    const qreal r = itemWindow->effectiveDevicePixelRatio();
    PaintParams* params = context ? context->params : nullptr;
    if (params) {
        const QScreen* screen = itemWindow->screen();
        const QSize screenSize = screen ? screen->size() : QSize();
        params->screenWidth = screenSize.width();
        params->screenHeight = screenSize.height();
    }
    const QRectF scene = item->mapRectToScene(item->boundingRect());
    viewportX = int(scene.left() * r);
    viewportY = int((itemWindow->height() - scene.bottom()) * r);
    viewportWidth = int(scene.width() * r);
    viewportHeight = int(scene.height() * r);
    if (params)
        params->devicePixelRatio = float(r);
}

DeviceFacts OrvGLView::measureDeviceFacts() const
{
    DeviceFacts facts;
    quint64 total = 0;
    quint64 avail = 0;
    if (OrvEngine::getMemAvailPhys(&total, &avail)) {
        facts.totalMemBytes = total;
        facts.availMemBytes = avail;
    }
    // The volume of the working root stands in for its drive.
    const QStorageInfo volume(OrvEngine::getWorkRootPath());
    if (volume.isValid() && volume.isReady()) {
        facts.drive = volume.rootPath();
        facts.driveFreeBytes = volume.bytesAvailable();
    }
    return facts;
}

void OrvGLView::reportRenderError(const QString& message)
{
    qCInfo(lcOrvView).noquote() << "resizeGL" << message;
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([host, message] { host->showRenderError(false, message); });
}

bool OrvGLView::runDeviceChecks()
{
    const GLCapabilities& caps = glCapabilities();
    const QString driverText = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的显卡驱动不支持打开草稿，请升级显卡驱动后再试！"));
    if (caps.renderer.contains(QLatin1String("Microsoft Basic RenderDriver"))) {
        reportRenderError(driverText);
        return false;
    }
    if (caps.checkGLError != 0) {
        reportRenderError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前OpenGL环境异常，请检查显卡驱动是否正常或尝试重启OrvinaPro！")));
        return false;
    }
    const DeviceFacts facts = deviceFactsProvider ? deviceFactsProvider() : measureDeviceFacts();
    if (OrvEngine::getGLInfoForDictionary().isEmpty())
        OrvEngine::setGLInfoForDictionary(glInfoRecord(caps, facts));
    const QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (caps.drawCallUseGlFinish || (gl && gl->isOpenGLES())) {
        reportRenderError(driverText);
        return false;
    }
    if (facts.availMemBytes != 0 && facts.availMemBytes < kMinAvailMemBytes) {
        reportRenderError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的可用内存不足，请尝试关闭其他程序再试！")));
        return false;
    }
    if (facts.driveFreeBytes >= 0 && facts.driveFreeBytes < kMinDiskFreeBytes) {
        reportRenderError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！")).arg(facts.drive));
        return false;
    }
    return true;
}

void OrvGLView::resizeGL(int width, int height)
{
    if (!isCurrentAndNotClosing())
        return;
    if (!glInited) {
        glInited = true;
        initAssistLineModule();
        if (!runDeviceChecks())
            return;
        const GLCapabilities& caps = glCapabilities();
        const bool slow = !caps.extFetch && !caps.armFetch && !caps.can_use_interlock_ext;
        qCInfo(lcOrvView) << "before onInitPaint slow=" << slow;
        OrvPaintCallback* host = m_callback;
        delay(0, [this, host, slow] {
            OrvEngine::recordRenderTime(false);
            asyncThread = currentThreadId();
            qCInfo(lcOrvView) << "onInitPaint=true slow=" << slow;
            if (host)
                host->showRenderError(true, slow ? QStringLiteral(QT_TRANSLATE_NOOP(
                                               "OrvTexts", "您当前的显卡驱动版本过低, 可能会造成绘画卡慢或程序闪退, 请及时升级显卡驱动!"))
                                                 : QString());
        });
        updateView();
        startHeartBeatJob();
        startAutoSaveJob();
        resizeGL(width, height);
        return;
    }
    if (width == 0 || height == 0 || (width == glWidth && height == glHeight))
        return;
    glWidth = width;
    glHeight = height;
    if (context && context->params) {
        context->params->viewportWidth = viewportWidth;
        context->params->viewportHeight = viewportHeight;
    }
    if (ViewTransform* vt = context ? context->viewTransform : nullptr) {
        vt->setViewSize(float(width), float(height));
        // A canvas still as the fit left it is fitted to the new size: the
        // space the docked panels leave changes as they come and go.
        if (vt->isFitted() && vt->canvasWidth() > 0 && vt->canvasHeight() > 0) {
            vt->resetScale(3);
            transformChanged = true;
            notifyScrollValueChanged(true, 0);
        }
    }
    if (draftLoaded) {
        geometryChanged = true;
        updateView();
    }
}
