// Taking pictures out of the open draft: exports as a draft package, a PSD
// file or a flat picture, the publish cover, the capture of the visible
// content; and the canvas flip and the brush-size preview of the host.
#include "OrvPaintView.h"

#include "AnimController.h"
#include "AvcEncoder.h"
#include "BitmapProvider.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "GIFExecuteAsyncTask.h"
#include "ImageSequenceAsyncTask.h"
#include "DraftPackage.h"
#include "EnginePaths.h"
#include "GLTexture.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PsdHelper.h"
#include "RenderAssist.h"
#include "SelectionLift.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <memory>

// What the IO thread needs of one export request.
struct OrvPaintView::ExportJob {
    QString format;  // upper case
    QString path;    // normalised target
    QString tmpPath; // where the file is written before it takes the target's place
    float scale = 1.0f;
    ExportParams params;
    bool videoAlign16 = false;
};

namespace {

// What a failed export says when the user stopped it.
const QString kExportCancelled = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导出已取消"));

QString exportProgressTitle(const QString& format)
{
    if (format == QLatin1String("ORV"))
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出Orvina草稿"));
    if (format == QLatin1String("PSD") || format == QLatin1String("PNG") || format == QLatin1String("JPG")
        || format == QLatin1String("TIFF") || format == QLatin1String("PDF"))
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出%1")).arg(format);
    if (format == QLatin1String("GIF"))
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出GIF"));
    if (format == QLatin1String("FRAMES"))
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出序列帧"));
    if (format == QLatin1String("MP4") || format == QLatin1String("MOV"))
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出视频"));
    return {};
}

// The draft's resolution as stored: 0 when it has none.
int storedPpi(DraftEntity* draft)
{
    if (!draft)
        return 0;
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    return draft->autoDrawData.ppi();
}

bool storedPixelCanvas(DraftEntity* draft)
{
    if (!draft)
        return false;
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    return draft->autoDrawData.pixelcanvas();
}

// A written file takes the target's place only when the export was not
// stopped meanwhile; otherwise, or when the move fails, the temporary file
// goes and whatever was at the target stays as it was.
// A fresh temporary path whose folder exists: the work folders may have
// been emptied since start-up.
QString freshTmpPath(const QString& suffix = QString())
{
    const QString path = orv::paths::genNewTmpFilePath() + suffix;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

bool moveExportIntoPlace(const QString& tmpPath, const QString& target, const std::atomic<bool>& stopped)
{
    const bool moved = !stopped.load() && FileHelper::rename(tmpPath, target);
    if (!moved)
        QFile::remove(tmpPath);
    return moved;
}

// Hides the background for one composition: the render pass copies the
// draft's own switch into the paint parameters, so both are set and put back.
class ExportBackgroundOff {
public:
    explicit ExportBackgroundOff(OrvGLView& view)
        : m_params(view.context->params)
        , m_draft(view.draftSettings ? &*view.draftSettings : nullptr)
        , m_savedVisible(m_params->bgVisible)
        , m_savedHide(m_draft && m_draft->bgIsHide)
    {
        m_params->bgVisible = false;
        if (m_draft)
            m_draft->bgIsHide = true;
    }
    ~ExportBackgroundOff()
    {
        m_params->bgVisible = m_savedVisible;
        if (m_draft)
            m_draft->bgIsHide = m_savedHide;
    }
    ExportBackgroundOff(const ExportBackgroundOff&) = delete;
    ExportBackgroundOff& operator=(const ExportBackgroundOff&) = delete;

private:
    PaintParams* m_params;
    OrvGLView::DraftSettings* m_draft;
    bool m_savedVisible;
    bool m_savedHide;
};

OrvIntRect roundedOut(const OrvRect& r)
{
    return OrvIntRect{int(std::floor(r.left)), int(std::floor(r.top)), int(std::ceil(r.right)),
                      int(std::ceil(r.bottom))};
}

} // namespace

// --- exportAs ---

void OrvPaintView::exportAs(const ExportParams& params)
{
    if (!readyFor("exportAs"))
        return;
    const QString format = params.format;
    const QString path = params.path;
    OrvPaintCallback* h = host();
    if (h)
        h->onExportStart(format, path);
    if (!draftLoaded || !openDraftEntity()) {
        if (h)
            h->onExportCompleted(false, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未加载草稿")), format, path);
        return;
    }
    // The exporting mark is taken here, so of two requests in a row only
    // the first runs.
    if (mSaving || closing || mExporting.exchange(true)) {
        if (h)
            h->onExportCompleted(false, QString(), format, path);
        return;
    }
    auto job = std::make_shared<ExportJob>();
    job->format = format.toUpper();
    job->path = orv::paths::resolveReferPath(orv::paths::urlToLocalPath(path));
    job->tmpPath = freshTmpPath();
    job->scale = params.scale;
    job->params = params;
    job->videoAlign16 = params.videoAlign16;

    context->cancelExport.exchange(false);
    // The export's progress from now on, so that a cancel before the IO
    // thread starts already stops this export.
    context->beginProgress(PaintContext::kProgressExport, exportProgressTitle(job->format));
    qCInfo(lcOrvView).noquote() << "exportAs-begin" << job->format;

    const bool queued = queueEventUnique([this, job] {
        qCInfo(lcOrvView).noquote() << "exportAs-endSpecialState";
        endSpecialState();
        if (!context || !context->ioThread) {
            finishExport(*job, false, QString());
            return;
        }
        context->ioThread->post([this, job] { runExport(*job); });
    }, QStringLiteral("OrvPaintView::exportAs"), true);
    if (!queued) {
        mExporting = false;
        if (h)
            h->onExportCompleted(false, QString(), format, path);
    }
}

void OrvPaintView::runExport(const ExportJob& job)
{
    qCInfo(lcOrvView).noquote() << "exportAs-begin-io" << job.format;
    if (job.format == QLatin1String("ORV"))
        exportDraftPackage(job);
    else if (job.format == QLatin1String("PSD"))
        exportPsd(job);
    else if (job.format == QLatin1String("PNG") || job.format == QLatin1String("JPG")
             || job.format == QLatin1String("TIFF"))
        exportPicture(job);
    else if (job.format == QLatin1String("PDF"))
        exportPdf(job);
    else if (job.format == QLatin1String("GIF") || job.format == QLatin1String("FRAMES")
             || job.format == QLatin1String("MP4") || job.format == QLatin1String("MOV"))
        exportAnimation(job);
    else {
        // A name no branch knows ends at once with nothing set.
        qCInfo(lcOrvView).noquote() << "exportAs: no writer for" << job.format;
        finishExport(job, false, QString());
    }
    qCInfo(lcOrvView).noquote() << "exportAs-end" << job.format;
}

void OrvPaintView::finishExport(const ExportJob& job, bool ok, const QString& failure)
{
    const QString message = !ok && context && context->cancelExport.load() ? kExportCancelled : failure;
    mExporting = false;
    if (context)
        context->showProgress(100);
    OrvPaintCallback* h = host();
    if (!h)
        return;
    const QString format = job.format;
    const QString path = job.path;
    // A failure on a full disk says so, as every save failing meanwhile does.
    const bool stopped = context && context->cancelExport.load();
    const QString text = ok || stopped ? message : orv::paths::diskFullMessageOr(message);
    postEvent([h, ok, text, format, path] { h->onExportCompleted(ok, text, format, path); });
}

void OrvPaintView::exportDraftPackage(const ExportJob& job)
{
    context->beginProgress(PaintContext::kProgressExport, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出Orvina草稿")));
    context->showProgress(20);
    const bool saved = saveDraft_called_by_iothread(false, true, false);
    context->showProgress(50);
    bool ok = false;
    if (saved) {
        DraftEntity* draft = openDraftEntity();
        ok = draft && orv::package::exportDraft(QList<OrvDraft*>{draft}, job.path, false);
    }
    finishExport(job, ok,
                 ok ? QString() : QCoreApplication::translate("OrvPaintView", "导出草稿失败"));
}

void OrvPaintView::exportPsd(const ExportJob& job)
{
    context->beginProgress(PaintContext::kProgressExport, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出PSD")));
    context->showProgress(0);
    saveDraft_called_by_iothread(false, true, false);
    context->showProgress(10);
    QImage picture = captureBitmap(0, canvasWidth, canvasHeight, 1.0f, false, false);
    context->showProgress(20);
    bool ok = false;
    if (!picture.isNull()) {
        PsdHelper helper(context, job.tmpPath);
        const bool written = helper.write(-1, picture, compositeCanvas);
        context->showProgress(95);
        if (!written)
            qCInfo(lcOrvView).noquote() << "exportAs PSD not written:" << helper.message();
        // A stop after the move comes too late: the file is in place.
        ok = written ? moveExportIntoPlace(job.tmpPath, job.path, context->cancelExport) : false;
        if (!written)
            QFile::remove(job.tmpPath);
    }
    finishExport(job, ok, QString());
}

void OrvPaintView::exportPicture(const ExportJob& job)
{
    const bool png = job.format == QLatin1String("PNG");
    const bool jpg = job.format == QLatin1String("JPG");
    // A scale that is not a number gives no size at all.
    const double scale = std::isfinite(job.scale) ? double(job.scale) : 0.0;
    const int width = int(canvasWidth * scale);
    const int height = int(canvasHeight * scale);
    const int ppi = storedPpi(openDraftEntity());

    context->beginProgress(PaintContext::kProgressExport, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出%1")).arg(job.format));
    context->showProgress(20);
    QImage picture;
    if (width > 0 && height > 0)
        picture = captureBitmap(4, width, height, 1.0f, png, false);
    else
        qCInfo(lcOrvView).noquote() << "exportAs: no picture size for scale" << job.scale;
    context->showProgress(50);

    bool ok = false;
    if (!picture.isNull()) {
        if (ppi > 0) {
            const int dotsPerMeter = int(ppi * 100 / 2.54);
            picture.setDotsPerMeterX(dotsPerMeter);
            picture.setDotsPerMeterY(dotsPerMeter);
        }
        bool written = false;
        if (png) {
            written = picture.save(job.tmpPath, "PNG");
        } else {
            QImageWriter writer(job.tmpPath, jpg ? QByteArrayLiteral("JPG") : QByteArrayLiteral("TIFF"));
            writer.setQuality(100);
            if (!jpg)
                writer.setCompression(1);
            written = writer.write(picture);
            if (!written)
                qCInfo(lcOrvView).noquote() << "exportAs picture not written:" << writer.errorString();
        }
        ok = written ? moveExportIntoPlace(job.tmpPath, job.path, context->cancelExport) : false;
        if (!written)
            QFile::remove(job.tmpPath);
    }
    finishExport(job, ok, QString());
}

void OrvPaintView::exportPdf(const ExportJob& job)
{
    context->beginProgress(PaintContext::kProgressExport, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导出PDF")));
    context->showProgress(20);
    const QImage picture = captureBitmap(0, canvasWidth, canvasHeight, 1.0f, false, false);
    context->showProgress(50);
    if (picture.isNull()) {
        finishExport(job, false, QString());
        return;
    }
    DraftEntity* draft = openDraftEntity();
    const int stored = storedPpi(draft);
    const int ppi = stored > 0 ? stored : 300;
    bool written = false;
    {
        QPdfWriter writer(job.tmpPath);
        writer.setCreator(QStringLiteral("OrvinaPro_pc"));
        writer.setTitle(draft ? draft->getName() : QString());
        writer.setResolution(ppi);
        const QSizeF inches(double(picture.width()) / ppi, double(picture.height()) / ppi);
        writer.setPageLayout(QPageLayout(
            QPageSize(inches, QPageSize::Inch, QStringLiteral("orvina_export_canvas"), QPageSize::FuzzyMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        // A writer that cannot open its file paints nothing: that is a failure.
        if (painter.begin(&writer)) {
            painter.drawImage(QPointF(0, 0), picture);
            written = painter.end();
        }
    }
    const bool ok = written ? moveExportIntoPlace(job.tmpPath, job.path, context->cancelExport) : false;
    if (!written)
        QFile::remove(job.tmpPath);
    finishExport(job, ok, QString());
}

void OrvPaintView::exportAnimation(const ExportJob& job)
{
    const bool gif = job.format == QLatin1String("GIF");
    const bool video = job.format == QLatin1String("MP4") || job.format == QLatin1String("MOV");
    // GIF and video are written aside and take the target's place at the end.
    const bool movesIntoPlace = gif || video;
    PaintParams* params = context->params;
    // What the render thread knows: the play interval, the frame rate and
    // whether the background is hidden.
    int first = -1, end = -1;
    float frameRate = 0;
    bool bgHidden = false;
    bool wiggly = false;
    const bool byTime = job.params.timeRange != 0;
    context->runOnGLThreadAndWait([&] {
        AnimController* c = animController.get();
        if (byTime && c && c->enablePlayInterval) {
            first = c->playIntervalStartTime;
            end = c->playIntervalEndTime + 1;
        }
        if (isAnimationDraft())
            frameRate = float(c->frameRate);
        else if (legacyFrames)
            frameRate = float(legacyFrames->frameRate());
        bgHidden = draftSettings ? draftSettings->bgIsHide : !params->bgVisible;
        wiggly = wigglyDraft;
    }, QStringLiteral("OrvPaintView::exportAs-animation"), false);
    params->exportByTrack = job.params.trackRange != 0;
    params->intervalExport = byTime;
    params->intervalStart = first;
    params->intervalEnd = end;
    wigglyPaused = true;
    animExporting = true;

    // The task calls success or failure, then done; the host hears once,
    // after everything this export set is cleared.
    struct Outcome {
        bool ok = false;
        QString message;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString tmpPath = job.tmpPath;
    const QString path = job.path;
    const QString format = job.format;
    ExportTaskCallbacks callbacks;
    callbacks.onSuccess = [this, outcome, movesIntoPlace, video, tmpPath, path] {
        if (context->cancelExport.load()) {
            outcome->ok = false;
            outcome->message = kExportCancelled;
            return;
        }
        if (!movesIntoPlace) {
            outcome->ok = true;
            return;
        }
        // A video's target folder that is gone is not made again.
        outcome->ok = (!video || QFileInfo(path).absoluteDir().exists()) && FileHelper::rename(tmpPath, path);
        if (!outcome->ok)
            outcome->message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导出数据写入目标文件失败!"));
    };
    callbacks.onFailure = [this, outcome](QString text) {
        qCInfo(lcOrvView).noquote() << "exportAs animation failed:" << text;
        outcome->ok = false;
        outcome->message = context->cancelExport.load() ? kExportCancelled : QString();
    };
    callbacks.onDone = [this, outcome, tmpPath, path, format](bool) {
        PaintParams* p = context->params;
        p->exportByTrack = false;
        p->intervalExport = false;
        p->intervalStart = -1;
        p->intervalEnd = -1;
        wigglyPaused = false;
        animExporting = false;
        // Whatever did not take the target's place goes.
        QFile::remove(tmpPath);
        mExporting = false;
        const bool stopped = context->cancelExport.exchange(false);
        context->showProgress(100);
        if (OrvPaintCallback* h = host()) {
            const bool ok = outcome->ok;
            // A failure on a full disk says so, as every save failing meanwhile does.
            const QString message = ok || stopped ? outcome->message : orv::paths::diskFullMessageOr(outcome->message);
            postEvent([h, ok, message, format, path] { h->onExportCompleted(ok, message, format, path); });
        }
    };

    context->beginProgress(PaintContext::kProgressExport, exportProgressTitle(job.format));
    context->showProgress(10);
    if (gif) {
        auto* provider = new BitmapProvider(context, false, job.params.water, job.params, 1);
        runGifExport(context, provider, callbacks, int(std::lround(frameRate)), tmpPath,
                     gifSampleFactor(job.params.highQuality), bgHidden, job.params.useGlobal, job.params.imitation,
                     job.params.playOnce);
    } else if (video) {
        stopPlayGif();
        // A wiggly drawing loops its jitter: seven rounds of its frames.
        auto* provider = new BitmapProvider(context, false, job.params.water, job.params, wiggly ? 7 : 1);
        QList<OrvAudioTrackSlice*> slices;
        {
            std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
            slices = context->audioSlices;
        }
        // A video of the play interval takes the sound of the interval.
        const int fps = int(frameRate);
        const qint64 audioStartUs = byTime && first >= 0 && first < end && fps > 0 ? qint64(first) * 1000000 / fps : 0;
        runVideoExportTask(context, provider, callbacks, frameRate, tmpPath, orv::paths::getAudioTmpDirPath(),
                           orv::paths::getAudioPcmDirPath(), slices, 0, job.format == QLatin1String("MOV"),
                           job.videoAlign16, audioStartUs);
    } else {
        auto* provider = new BitmapProvider(context, false, false, job.params, 1);
        runImageSequenceExport(context, provider, callbacks, path, job.params.type);
    }
}

// --- Publish cover ---

QSize OrvPaintView::publishCoverSize(int canvasW, int canvasH, bool pixelCanvas)
{
    if (pixelCanvas)
        return QSize(1024, 1024);
    if (canvasW < 1 || canvasH < 1)
        return {};
    const double aspect = double(canvasH) / double(canvasW);
    const int width = int(std::sqrt(9000000.0 / aspect));
    return QSize(width, int(width * aspect));
}

bool OrvPaintView::exportPublishCoverImageBlocking(QString path, bool wholeCanvas)
{
    DraftEntity* draft = openDraftEntity();
    // Without an open draft there is nothing to draw from.
    if (!draft || !draftLoaded || closing) {
        qCInfo(lcOrvView).noquote() << "exportPublishCoverImageBlocking: no open draft";
        return false;
    }
    const QSize size = publishCoverSize(canvasWidth, canvasHeight, storedPixelCanvas(draft));
    if (size.isEmpty())
        return false;
    QImage picture;
    if (wholeCanvas || draft->isAnimPro()) {
        picture = captureBitmap(4, size.width(), size.height(), 1.0f, false, false);
    } else {
        const bool ran = context->runOnGLThreadAndWait([&] {
            const GifAllFrameData* frames = gifFramesProvider ? gifFramesProvider() : nullptr;
            const QImage frame = frames ? genGifFrameThumbBitmap(frames->coverpos()) : QImage();
            if (!frame.isNull())
                picture = frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }, QStringLiteral("exportPublishCover"), true);
        if (!ran)
            qCInfo(lcOrvView).noquote() << "exportPublishCover: the render thread did not run the job";
    }
    if (picture.isNull())
        return false;
    return FileHelper::saveImage(path, picture, "JPG", 90);
}

void OrvPaintView::exportPublishCoverImage(QString path, bool wholeCanvas, std::function<void(QString, bool)> done)
{
    if (!readyFor("exportPublishCoverImage") || !context->ioThread)
        return;
    context->ioThread->post([this, path, wholeCanvas, done] {
        const bool ok = exportPublishCoverImageBlocking(path, wholeCanvas);
        if (done)
            postEvent([done, path, ok] { done(path, ok); });
    });
}

// --- saveCanvas2Image ---

QImage OrvPaintView::canvasContentImage(bool clip)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params || canvasWidth < 1 || canvasHeight < 1)
        return {};
    const int key = params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    if (assist && assist->mode == RenderAssist::ModeBrushFilter)
        return {};

    if (!frameCompositeLayer)
        frameCompositeLayer = std::shared_ptr<Layer>(Layer::create(context, false));
    Layer* composed = frameCompositeLayer.get();
    if ((composed->getWidth() != canvasWidth || composed->getHeight() != canvasHeight)
        && !composed->resize(canvasWidth, canvasHeight, 0))
        return {};
    composed->clear();
    {
        const ExportBackgroundOff background(*this);
        renderFrame(composed, nullptr);
    }
    OrvCanvas* source = composed->getCanvas(false);

    OrvRect area(0, 0, float(canvasWidth), float(canvasHeight));
    std::unique_ptr<OrvCanvas> selected;
    if (assist && assist->selectionCanvas && assist->selectionCanvas->hasTexture()
        && !assist->selectionBounds.isEmpty()) {
        const OrvIntRect s = roundedOut(assist->selectionBounds);
        area = OrvRect(float(std::max(s.left, 0)), float(std::max(s.top, 0)), float(std::min(s.right, canvasWidth)),
                       float(std::min(s.bottom, canvasHeight)));
        // The selection mask keeps the unselected part in its alpha.
        selected = std::make_unique<OrvCanvas>(context);
        if (area.isEmpty() || !selected->resize(canvasWidth, canvasHeight, RGBA8)
            || !orv::selection::liftSelected(*source, *assist->selectionCanvas, area, *selected, nullptr)) {
            composed->clear();
            return {};
        }
        source = selected.get();
    }
    OrvRect bounds;
    QImage picture;
    if (getContentBoundRect(source, area, bounds) && !bounds.isEmpty()) {
        const OrvRect& r = clip ? bounds : area;
        const int x = int(r.left), top = int(r.top);
        const int w = int(r.right - r.left), h = int(r.bottom - r.top);
        // Read in GL rows, bottom first; the picture is turned top row first.
        picture = getTextureDataToImage(source, x, canvasHeight - (top + h), w, h, true);
    }
    composed->clear();
    return picture;
}

void OrvPaintView::saveCanvas2Image(int w, int h, bool clip, std::function<void(int, int, bool, QString)> done)
{
    if (!readyFor("saveCanvas2Image"))
        return;
    queueEvent([this, w, h, clip, done] {
        const QImage picture = canvasContentImage(clip);
        QString path;
        if (!picture.isNull()) {
            path = freshTmpPath(QStringLiteral(".png"));
            if (!picture.save(path, "PNG")) {
                QFile::remove(path);
                path.clear();
            }
        }
        if (done)
            postEvent([done, w, h, clip, path] { done(w, h, clip, path); });
    }, QStringLiteral("OrvPaintView::saveCanvas2Image"), true);
}

// --- flipCanvas ---

void OrvPaintView::flipCanvas(bool hori)
{
    if (!readyFor("flipCanvas"))
        return;
    queueEvent([this, hori] {
        const Envelope e = envelope();
        RenderAssist* assist = getRenderAssist(e.key);
        if (!layersUsable.load() || (assist && assist->mode == RenderAssist::ModeGradientEditing)
            || currentToolId == TOOL_ID_Select) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前状态不支持反转画布！")));
            return;
        }
        // Every layer and group mask, locked ones too.
        OrvGLView::flipCanvas(e.key, e.userId, 0, true, QString(), false, hori ? 0 : 1, false);
    }, QStringLiteral("OrvPaintView::flipCanvas"), true);
}

// --- setPreviewBrushCursor ---

void OrvPaintView::setPreviewBrushCursor(bool preview, bool fromShortcut)
{
    if (!isReady() || previewBrushCursor.load() == preview)
        return;
    previewBrushCursor = preview;
    previewFromShortcut = fromShortcut;
    updateView();
    if (!preview || !fromShortcut)
        return;
    const int64_t stamp = QDateTime::currentMSecsSinceEpoch();
    previewStamp = stamp;
    postDelayed(1500, [this, stamp] {
        if (previewStamp.load() != stamp || !previewFromShortcut.load())
            return;
        previewBrushCursor = false;
        updateView();
    });
}
