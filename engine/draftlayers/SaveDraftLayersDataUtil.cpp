#include "SaveDraftLayersDataUtil.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "CommonLogging.h"
#include "DraftEntity.h"
#include "ExportDraftInfoModel.pb.h"
#include "FileHelper.h"
#include "GLTexture.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "TaskQueueThread.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace {
constexpr int64_t kOneCanvasStripPixels = 1048576;

// Bytes a pixel of the texture takes in a layer pixel file; 0 for a format
// the file cannot hold.
int fileBytesPerPixel(const OrvCanvas& canvas)
{
    switch (canvas.format()) {
    case RGBA8:
        return 4;
    case R8:
        return 1;
    default:
        return 0;
    }
}

int currentCanvasKey(PaintContext* context)
{
    if (context->params)
        return context->params->canvasKey;
    const LayerManager* manager = context->layerManager;
    return manager && manager->canvasState ? manager->canvasState().canvasKey : 0;
}
} // namespace

struct SaveDraftLayersDataUtil::FileJobs {
    std::mutex mutex;
    std::deque<std::function<bool()>> queue;
    // Released at each job queued, while the IO thread waits to run them.
    std::shared_ptr<QSemaphore> waker;

    void setWaker(std::shared_ptr<QSemaphore> semaphore)
    {
        std::lock_guard<std::mutex> lock(mutex);
        waker = std::move(semaphore);
    }

    void push(const std::function<bool()>& job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(job);
        if (waker)
            waker->release();
    }

    // Runs what is queued now and what gets queued meanwhile; the failures.
    int runAll()
    {
        int failed = 0;
        for (;;) {
            std::function<bool()> job;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty())
                    return failed;
                job = std::move(queue.front());
                queue.pop_front();
            }
            if (!job())
                ++failed;
        }
    }
};

SaveDraftLayersDataUtil::SaveDraftLayersDataUtil(PaintContext* context)
    : m_fileJobs(std::make_shared<FileJobs>())
    , m_autoSaveWritesFailing(std::make_shared<std::atomic<bool>>(false))
    , m_context(context)
    , m_buffers(SaveBufferCache::create())
{
    // A restore-point swap that broke off in an earlier run left the draft
    // parked; put it back before anything opens it.
    postToIoThread([] { recoverFolderSwaps(DraftRestorePoint::folder()); });
}

SaveDraftLayersDataUtil::~SaveDraftLayersDataUtil() = default;

bool SaveDraftLayersDataUtil::cancelRequested(const std::atomic<int>* cancel)
{
    return cancel && cancel->load() != 0;
}

int64_t SaveDraftLayersDataUtil::stripByteBudget(int width, int height)
{
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    return pixels < kOneCanvasStripPixels ? 4 * pixels : 4 * (pixels / 4);
}

DraftEntity* SaveDraftLayersDataUtil::draft() const
{
    return m_context ? m_context->draft : nullptr;
}

QString SaveDraftLayersDataUtil::layersFolder() const
{
    DraftEntity* entity = draft();
    return entity && !entity->folderPath.isEmpty() ? entity->getLayersDirPath() : QString();
}

void SaveDraftLayersDataUtil::postToIoThread(const std::function<void()>& job)
{
    if (m_context && m_context->ioThread)
        m_context->ioThread->post(job);
}

void SaveDraftLayersDataUtil::postFileJob(const std::function<bool()>& job)
{
    if (!m_context || !m_context->ioThread)
        return;
    m_fileJobs->push(job);
    // One run per job; a run finds the queue empty when a save flushed it.
    m_context->ioThread->post([jobs = m_fileJobs] { jobs->runAll(); });
}

int SaveDraftLayersDataUtil::flushFileJobs()
{
    return m_fileJobs->runAll();
}

bool SaveDraftLayersDataUtil::runOnGLThreadWriting(const std::function<void()>& fn, const QString& name,
                                                   int* writeFailures)
{
    *writeFailures = 0;
    if (!m_context)
        return false;
    const std::shared_ptr<FileJobs> jobs = m_fileJobs;
    auto wake = std::make_shared<QSemaphore>(0);
    jobs->setWaker(wake);
    const bool ran = m_context->runOnGLThreadAndWait(
        fn, name, true, PaintContext::WaitWork{wake, [jobs, writeFailures] { *writeFailures += jobs->runAll(); }});
    jobs->setWaker(nullptr);
    return ran;
}

bool SaveDraftLayersDataUtil::readBack(OrvCanvas& canvas, void* buffer, int64_t size, int x, int y, int w, int h,
                                       const std::atomic<int>* cancel)
{
    if (faultSeams.readBack && !faultSeams.readBack(canvas))
        return false;
    return canvas.readPixelsChunkedInto(buffer, size, x, y, w, h, [cancel] { return cancelRequested(cancel); });
}

int SaveDraftLayersDataUtil::saveDraftLayer_run_on_gl_thread(const LayerInfo* record, OrvCanvas* canvas,
                                                             const QString& path, const OrvRect& contentRect,
                                                             int64_t byteBudget, bool computeRect,
                                                             const std::atomic<int>* cancel)
{
    Q_ASSERT(!m_context || !m_context->view || m_context->isGLThread());
    if (cancelRequested(cancel))
        return 0;
    QElapsedTimer timer;
    timer.start();
    const bool flipX = record && record->flipx();
    const bool flipY = record && record->flipy();
    const QString layerId = record ? QString::fromStdString(record->id()) : QString();
    if (!canvas)
        return 3;
    const int bytesPerPixel = fileBytesPerPixel(*canvas);
    if (bytesPerPixel == 0) {
        qCWarning(lcOrvCommon) << "saveDraftLayer texture format the file cannot hold" << canvas->format() << path;
        return 3;
    }

    const int textureWidth = canvas->width();
    const int textureHeight = canvas->height();
    // Only the part inside the texture can be read back and stored.
    OrvRect rect = contentRect;
    if (!rect.intersect(0.0f, 0.0f, float(textureWidth), float(textureHeight)))
        rect = OrvRect();
    const int x = int(rect.left);
    const int y = int(float(textureHeight) - rect.bottom);
    const int w = std::min(int(rect.right - rect.left), textureWidth - x);
    const int h = std::min(int(std::fabs(rect.bottom - rect.top)), textureHeight - y);
    if (w < 1 || h < 1)
        return 2;
    const int64_t blockBytes = int64_t(bytesPerPixel) * w * h;
    const int64_t count = byteBudget > 0 ? (blockBytes + byteBudget - 1) / byteBudget : 1;
    const int n = int(std::clamp<int64_t>(count, 1, w));
    const int stripWidth = std::max(1, w / n);
    qCInfo(lcOrvCommon) << "saveDraftLayer begin" << w << h << n << timer.elapsed();

    // Two canvases' worth stays warm between saves: the strips and their
    // compressed forms, which zstd bounds a little above the strips.
    const int64_t canvasBytes = int64_t(textureWidth) * textureHeight * 4;
    m_buffers->setKeepBytes(2 * canvasBytes + canvasBytes / 8);
    LayerFileJob job;
    job.path = path;
    job.width = w;
    job.height = h;
    job.textureWidth = textureWidth;
    job.textureHeight = textureHeight;
    job.flipX = flipX;
    job.flipY = flipY;
    job.computeRect = computeRect;
    job.layerId = layerId;
    job.mask = canvas->isR8();
    // The write is posted before the read-back, so that the IO thread
    // writes the first strips while the next are read; a strip the
    // read-back stops short of is abandoned, and the write then leaves the
    // file as it was without counting as a failed one.
    for (int i = 0; i < n; ++i)
        job.strips.push_back(PackedStrip::pending());
    struct AbandonUnread {
        const std::vector<std::shared_ptr<PackedStrip>>& strips;
        ~AbandonUnread()
        {
            for (const std::shared_ptr<PackedStrip>& strip : strips)
                strip->abandon();
        }
    } abandonUnread{job.strips};
    postLayerWrite(job);

    int code = 0;
    int read = 0;
    for (int left = x; read < n; ++read) {
        if (cancelRequested(cancel)) {
            code = 1;
            break;
        }
        const int width = read == n - 1 ? x + w - left : stripWidth;
        if (width < 1 || h < 1) {
            code = 2;
            break;
        }
        LayerStrip strip;
        strip.size = int64_t(bytesPerPixel) * width * h;
        strip.x = left;
        strip.y = y;
        strip.width = width;
        strip.height = h;
        strip.bytesPerPixel = bytesPerPixel;
        strip.bytes = m_buffers->take(strip.size);
        const bool readBackDone =
            strip.bytes && readBack(*canvas, strip.bytes.get(), strip.size, left, y, width, h, cancel);
        if (cancelRequested(cancel)) {
            code = 1;
            break;
        }
        if (!readBackDone) {
            code = 3;
            break;
        }
        job.strips[size_t(read)]->begin(std::move(strip), canvas->format(), computeRect, m_buffers);
        left += width;
    }
    qCInfo(lcOrvCommon) << "saveDraftLayer" << w << h << read << timer.elapsed();
    if (code != 0)
        return code;
    canvas->setModified(false);
    return 0;
}

void SaveDraftLayersDataUtil::postLayerWrite(const LayerFileJob& job)
{
    PaintContext* context = m_context;
    const bool autoSave = m_autoSavePass;
    postFileJob([context, job, autoSave, failing = m_autoSaveWritesFailing, fault = faultSeams.section] {
        qCInfo(lcOrvCommon) << "theIOThread" << "saveDraftLayer" << context->ioThread->pendingCount() << job.width
                            << job.height << job.strips.size();
        const LayerFileWriteResult result = writeLayerFile(job, fault);
        if (result.written) {
            qCInfo(lcOrvCommon) << "theIOThread" << "saveDraftLayer" << "success";
            if (autoSave)
                failing->store(false);
            return true;
        }
        // The read-back failed or was cancelled, and said so to its caller.
        if (result.abandoned) {
            qCInfo(lcOrvCommon) << "theIOThread" << "saveDraftLayer" << "not read back" << job.path;
            return true;
        }
        qCWarning(lcOrvCommon) << "theIOThread" << "saveDraftLayer" << "fail" << job.path << "opened"
                               << result.opened;
        const bool firstFailure = autoSave && !failing->exchange(true);
        if ((job.layerId.isEmpty() && !autoSave) || !context->view)
            return false;
        const QString id = job.layerId;
        const bool mask = job.mask;
        context->view->queueEvent(
            [context, id, mask, autoSave, firstFailure] {
                remarkAfterFailedWrite(context, id, mask, autoSave, firstFailure);
            },
            QStringLiteral("saveDraftLayer-io-fail"), true);
        return false;
    });
}

void SaveDraftLayersDataUtil::remarkAfterFailedWrite(PaintContext* context, const QString& layerId, bool mask,
                                                     bool autoSave, bool firstAutoSaveFailure)
{
    LayerManager* manager = context->layerManager;
    LayerOrGroupItem* item =
        manager && !layerId.isEmpty() ? manager->getItemById(currentCanvasKey(context), layerId, true) : nullptr;
    OrvCanvas* canvas = !item ? nullptr
                        : !mask ? item->getLayerCanvas(false)
                        : item->isGroup() ? item->getGroupMaskCanvas()
                                          : item->getLayerCanvas(true);
    if (canvas)
        canvas->setModified(true);
    // The auto-save took the pass for done when it posted the write.
    SaveDraftLayersDataUtil* saver = context->layersDataUtil;
    if (autoSave && saver && saver->autoSaveWriteFailed)
        saver->autoSaveWriteFailed(firstAutoSaveFailure);
}

void SaveDraftLayersDataUtil::postDeletion(const QString& path, const char* reason)
{
    if (path.isEmpty())
        return;
    const QString why = reason ? QString::fromLatin1(reason) : QString();
    postFileJob([path, why] {
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink())
            return true;
        if (!why.isEmpty())
            qCInfo(lcOrvCommon) << "saveLayerData" << why << path;
        FileHelper::deletePath(path);
        return true;
    });
}

void SaveDraftLayersDataUtil::clearNoUseFiles(const OrvRect& selectionRect)
{
    if (DraftEntity* entity = draft())
        clearNoUseDraftFiles(*entity, selectionRect, frameClipboardHoldsLayerFile);
}

std::vector<google::protobuf::Any> SaveDraftLayersDataUtil::undoListActions(int canvasKey)
{
    std::vector<google::protobuf::Any> actions;
    auto copy = [this, canvasKey, &actions] {
        ActionManager* manager = m_context ? m_context->actionManager : nullptr;
        const KeyActionLists* lists = manager ? manager->listsOf(canvasKey) : nullptr;
        if (!lists)
            return;
        for (const ActionFragment* fragment : lists->undo) {
            if (fragment && fragment->action)
                actions.push_back(*fragment->action);
        }
    };
    if (!m_context)
        return actions;
    if (m_context->isGLThread())
        copy();
    else if (m_context->ioThread && m_context->ioThread->isCurrentThread())
        m_context->runOnGLThreadAndWait(copy, QStringLiteral("collectReferencedFiles"), false);
    else
        qCWarning(lcOrvCommon) << "collectReferencedFiles off the render and IO threads: the undo list is left out";
    return actions;
}

void SaveDraftLayersDataUtil::collectReferencedFiles(int canvasKey, QStringList& photoType0, QStringList& photoType1)
{
    if (DraftEntity* entity = draft())
        collectReferencedDraftFiles(*entity, undoListActions(canvasKey), photoType0, photoType1);
}

QStringList SaveDraftLayersDataUtil::getFileListExceptPhotoForShare(bool autoSaveOnly)
{
    DraftEntity* entity = draft();
    return entity ? draftFilesForShare(*entity, autoSaveOnly) : QStringList();
}
