#include "PaintEngine.h"

#include "EngineLogging.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "common/GpuHelper.h"
#include "common/TaskThread.h"
#include "common/thread_facts.h"
#include "platform/machine_facts.h"

#include "BrushModel.pb.h"

#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSemaphore>

#include <memory>

std::function<std::string(const Brush*)> maskTexPathResolver;
std::function<std::string(const Brush*)> texPathResolver;
std::function<bool(int, const Brush*, bool, bool)> smearRenderTest;

namespace {

// A texture named by a brush record, looked up first in the open draft.
std::string resolveTexture(const Brush* brush, const std::string& name,
                           std::string (BrushLibrary::*fallback)(const Brush*))
{
    const auto& draftDir = engineServices().readyDraftTexturesDir;
    const QString dir = draftDir ? draftDir() : QString();
    if (!dir.isEmpty() && !name.empty()) {
        // Names come from imported brushes: only files inside the folder count.
        const QString folder = QDir::cleanPath(dir);
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + QString::fromStdString(name));
        if (path.startsWith(folder + QLatin1Char('/')) && QFileInfo(path).isFile())
            return path.toStdString();
    }
    BrushLibrary* library = brushLibrary();
    return library ? (library->*fallback)(brush) : std::string();
}

} // namespace

void PaintEngine::onInit()
{
    if (const auto& make = engineServices().makeBrushPreloadManager)
        brushPreloadManager = make(BrushPreloadSettings{});
    auto* thread = new TaskThread("OrvPaint-Global-IO-Thread");
    globalIoThread.store(thread);
    thread->post(0, [] {
        qCInfo(lcOrvEngine).noquote() << "OrvPaint-Global-IO-Thread" << orv::platform::GetCurrentThreadId();
    }, {});
    orv::paths::ensureWorkFolders();
    installHooks();
}

void PaintEngine::installHooks()
{
    maskTexPathResolver = [](const Brush* brush) {
        return brush ? resolveTexture(brush, brush->masktexpath(), &BrushLibrary::brushMaskTexturePath)
                     : std::string();
    };
    texPathResolver = [](const Brush* brush) {
        return brush ? resolveTexture(brush, brush->texpath(), &BrushLibrary::brushTexturePath)
                     : std::string();
    };
    smearRenderTest = [](int brushType, const Brush* brush, bool salixLeaf, bool flag) {
        BrushLibrary* library = brushLibrary();
        return library && library->needSmearRender(brushType, brush, salixLeaf, flag);
    };
}

void PaintEngine::postGlobalIo(int64_t delayMs, const std::function<void()>& fn, const std::string& name)
{
    if (TaskThread* thread = globalIoThread.load())
        thread->post(delayMs, fn, name);
}

void PaintEngine::loadPotFillAlpha()
{
    postGlobalIo(0, [this] {
        const auto& store = engineServices().keyValueStore;
        KeyValueStore* kv = store ? store() : nullptr;
        if (!kv)
            return;
        const QString text = kv->getKeyValue(QStringLiteral("potFillAlpha"));
        bool ok = false;
        const float value = text.toFloat(&ok);
        // Text that is no number, or out of range, keeps the current opacity.
        if (ok && std::isfinite(value) && value >= 0.0f && value <= 1.0f)
            potFillAlpha.store(value);
        else if (!text.isEmpty())
            qCWarning(lcOrvEngine) << "potFillAlpha ignored stored value" << text;
    });
}

void PaintEngine::savePotFillAlpha()
{
    postGlobalIo(0, [this] {
        const auto& store = engineServices().keyValueStore;
        if (KeyValueStore* kv = store ? store() : nullptr)
            kv->setKeyValue(QStringLiteral("potFillAlpha"), QString::number(potFillAlpha.load(), 'g', 6));
    });
}

bool PaintEngine::stopGlobalIoThread(int timeoutMs)
{
    TaskThread* thread = globalIoThread.exchange(nullptr);
    if (!thread)
        return true;
    const qint64 deadline = TaskThread::steadyNowNs() / 1000000 + timeoutMs;
    auto remaining = [deadline] { return int(std::max<qint64>(0, deadline - TaskThread::steadyNowNs() / 1000000)); };
    auto done = std::make_shared<QSemaphore>();
    // Jobs already due run before this one; delayed writes are done now
    // instead of being dropped with the rest of the queue.
    thread->post(0, [done] {
        if (const auto& flush = engineServices().flushDelayedWrites)
            flush();
        done->release();
    }, "exit_flush");
    const bool flushed = done->tryAcquire(1, remaining());
    thread->stopAcceptNewAndClear([done] { done->release(); });
    const bool stopped = done->tryAcquire(1, remaining());
    thread->stop();
    return flushed && stopped;
}

void PaintEngine::recordOpenglDeviceInfo(QOpenGLExtraFunctions* f)
{
    GLCapabilities& caps = glCapabilities();
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    Q_ASSERT_X(ctx, "recordOpenglDeviceInfo", "needs a current OpenGL context");
    if (ctx && ctx->hasExtension(QByteArrayLiteral("GL_NVX_gpu_memory_info"))) {
        f->glGetIntegerv(0x9047, &caps.DEDICATED_VIDMEM_NVX);
        f->glGetIntegerv(0x9048, &caps.TOTAL_AVAILABLE_MEMORY_NVX);
        f->glGetIntegerv(0x9049, &caps.CURRENT_AVAILABLE_VIDMEM_NVX);
        orv::platform::noteGLDedicatedVideoMemory(quint64(caps.DEDICATED_VIDMEM_NVX) * 1024);
        GpuHelper::calcGpu();
    }
    caps.pc_draw_type = readDrawTypeMarker(orv::paths::workRoot());
    caps.deviceReport =
        buildGLDeviceReport(caps, {GpuHelper::maxDedicatedVideoMemory(), GpuHelper::maxSharedSystemMemory()});
    for (const QString& line : caps.deviceReport.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        qCInfo(lcOrvEngine).noquote() << line;
}
