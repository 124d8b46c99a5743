// A new draft made from a picture or a GIF: the canvas takes the picture's
// size and the picture (or every GIF frame, one layer each) is placed through
// the place-photo transform, with its copy kept in the draft's photos folder.
#include "OrvGLView.h"

#include "AnimController.h"
#include "BackgroundPaper.h"
#include "CanvasSizeChangeRet.h"
#include "DraftEntity.h"
#include "DraftOpenTexts.h"
#include "DrawModel.pb.h"
#include "GifFileCheck.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "Track.h"
#include "common/ImageHelpers.h"
#include "common/OrvLog.h"

#include <QFile>
#include <QImageReader>
#include <QUuid>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr int kMaxGifFrames = 1000;

const QString kImageLoadFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "加载图片错误！"));
const QString kImageSaveFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存图片错误！"));
const QString kImageNoMemory = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足-3, 加载图片失败!"));
const QString kGifNoMemory = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足-3, 加载GIF失败!"));
const QString kGifTooManyFrames = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "GIF图片帧数超过当前系统限制, 无法创建动画画布!"));
// Not from the established texts: the legacy frame list is not installed.
const QString kGifFramesUnavailable = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "帧动画不可用, 加载GIF失败!"));
// Not from the established texts: the file's blocks or codes are damaged.
const QString kGifDamaged = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "GIF图片已损坏, 加载GIF失败!"));

// Every size of the new draft is the picture's.
void writeSizes(DraftEntity& d, int w, int h)
{
    d.editInfo([w, h](ExportDraftInfo& info) {
        info.set_initcanvaswidth(w);
        info.set_initcanvasheight(h);
        info.set_coverwidth(w);
        info.set_coverheight(h);
        info.set_canvaswidth(w);
        info.set_canvasheight(h);
    });
    std::lock_guard<std::mutex> lock(d.infoMutex);
    d.autoDrawData.set_initcanvaswidth(w);
    d.autoDrawData.set_initcanvasheight(h);
    d.autoDrawData.set_canvaswidth(w);
    d.autoDrawData.set_canvasheight(h);
}

// Frames per second of n frames lasting totalMs together: rounded half
// away from zero, at most 30, and 1 below 2 or when it does not fit an int.
int gifFrameRate(int n, int64_t totalMs)
{
    const double rate = totalMs > 0 ? double(n) / (double(totalMs) / 1000.0) : std::numeric_limits<double>::infinity();
    const double rounded = std::round(rate);
    if (!std::isfinite(rounded) || rounded > double(std::numeric_limits<int>::max()))
        return 1;
    const int f = std::min(int(rounded), 30);
    return f < 2 ? 1 : f;
}

// The timeline's length for n frames at rate: at least one second and long
// enough for every frame, as the timeline counts them (the rate times the
// length, truncated). No frame of a long GIF is left past the end.
float gifTimelineLength(int n, int rate)
{
    float length = std::max(1.0f, float(double(n) / double(rate)));
    while (int(std::trunc(float(rate) * length)) < n)
        length = std::nextafter(length, std::numeric_limits<float>::infinity());
    return length;
}

} // namespace

void OrvGLView::initByImage(const QString& path)
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d)
        return;
    QString format;
    const QImage picture = loadScaledImage(path, maxCanvasSize, maxCanvasSize, &format);
    if (picture.isNull()) {
        OrvLog("OrvGLView::initByImage", __LINE__, QStringLiteral("cannot read %1").arg(path));
        c->errorMessage = kImageLoadFailed;
        return;
    }
    if (c->cancelLoad)
        return;
    const int w = picture.width(), h = picture.height();
    OrvLog("OrvGLView::initByImage", __LINE__,
           QStringLiteral("placePhotoOnCreated %1 %2 %3").arg(path).arg(w).arg(h));
    c->showProgress(50);
    if (!reserveCanvasMemory(w, h)) {
        c->errorMessage = kImageNoMemory;
        return;
    }
    writeSizes(*d, w, h);
    c->showProgress(80);
    if (!setDraftSize_partial_called_by_ioThread(w, h, orv::resize::kRateSelfDefine))
        return;
    if (!runOpenStep(
            [this, d] {
                if (d->autoDrawData.pixelcanvas())
                    hideAaBrushForPixelCanvas();
                setCanvasBackground(context->params->canvasKey, false, orv::open::kHostLightTableOpacity, false,
                                    uint32_t(d->autoDrawData.bgcolor()), d->bgPaper.get(), true);
            },
            QStringLiteral("initByImage-1")))
        return;
    c->showProgress(82);
    bool made = false;
    if (!runOpenStep(
            [this, d, &made] {
                const int key = context->params->canvasKey;
                const int user = PaintEngine::currentUserId();
                if (wigglyDraft) {
                    {
                        std::lock_guard<std::mutex> lock(d->infoMutex);
                        d->autoDrawData.set_wigglydraw(true);
                    }
                    made = true;
                    for (int i = 0; i < 3; ++i)
                        made = addLayer(key, user, 0, QString(), false, kTreeEditVersion, false, false) && made;
                    addNewFrameFromCurrentLayers(key, 0, nullptr, false, false);
                } else {
                    made = addLayer(key, user, 0, QString(), false, kTreeEditVersion, false, false) != nullptr;
                }
            },
            QStringLiteral("initByImage-2")))
        return;
    if (!made) {
        c->errorMessage = orv::open::kCanvasFailed;
        return;
    }
    c->showProgress(85);
    // The reader names JPEG in lower case.
    const bool jpeg = format.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
    if (!c->cancelLoad) {
        QImage placed = picture;
        if (!runOpenStep([this, &placed, jpeg] { beginPlacePhoto(&placed, 0, jpeg, false); },
                         QStringLiteral("initByImage-3")))
            return;
    }
    c->showProgress(90);
    QString name, md5;
    if (!c->cancelLoad)
        storePlacedPicture(picture, savePhotosAsJpeg, name, md5, true);
    const bool stored = !md5.isEmpty();
    runOpenStep(
        [this, &picture, &name, &md5, stored] {
            placePhotoImage = picture;
            mImageOpened = stored;
            endPlacePhoto(stored, [&name, &md5](QString& fileName, QString& sum) {
                fileName = name;
                sum = md5;
            });
        },
        QStringLiteral("initByImage-4"));
    draftLoaded.exchange(stored);
    if (!stored && !c->cancelLoad && c->errorMessage.isEmpty())
        c->errorMessage = kImageSaveFailed;
}

void OrvGLView::initByGif(const QString& path)
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d)
        return;
    OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("placePhotoOnCreated %1").arg(path));
    QImageReader walk(path);
    walk.setDecideFormatFromContent(true);
    if (!walk.canRead()) {
        c->errorMessage = kImageLoadFailed;
        return;
    }
    if (walk.format() == "gif") {
        // Damage is refused before anything is decoded: decoders make up
        // the missing pixels rather than fail.
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const GifFileCheck check = GifFileCheck::check(bytes, maxCanvasSize);
        if (!check.ok()) {
            OrvLog("OrvGLView::initByGif", __LINE__,
                   QStringLiteral("refused (%1): %2").arg(int(check.outcome)).arg(check.detail));
            c->errorMessage = check.outcome == GifFileCheck::TooLarge ? orv::open::kSizeUnsupported
                : check.outcome == GifFileCheck::NoFrames || check.outcome == GifFileCheck::NotGif
                ? kImageLoadFailed
                : kGifDamaged;
            return;
        }
    }
    const int n = walk.imageCount();
    if (n < 1) {
        c->errorMessage = kImageLoadFailed;
        return;
    }
    if (n > kMaxGifFrames) {
        c->errorMessage = kGifTooManyFrames;
        return;
    }
    // The size comes from the first frame; the delays add up to the length.
    int w = 0, h = 0;
    int64_t totalMs = 0;
    for (int i = 0; i < n; ++i) {
        const QImage frame = walk.read();
        if (frame.isNull()) {
            OrvLog("OrvGLView::initByGif", __LINE__,
                   QStringLiteral("frame %1 unreadable: %2").arg(i).arg(walk.errorString()));
            c->errorMessage = kGifDamaged;
            return;
        }
        if (i == 0) {
            w = frame.width();
            h = frame.height();
        }
        totalMs += std::max(0, walk.nextImageDelay());
        if (c->cancelLoad)
            return;
    }
    if (w < 1 || h < 1) {
        c->errorMessage = kImageLoadFailed;
        return;
    }
    if (!reserveCanvasMemory(w, h)) {
        c->errorMessage = kGifNoMemory;
        return;
    }
    writeSizes(*d, w, h);
    c->showProgress(20);
    if (c->cancelLoad)
        return;
    const int rate = gifFrameRate(n, totalMs);
    const double length = double(n) / double(rate);
    const float storedLength = gifTimelineLength(n, rate);
    const bool newAnim = m_callback && m_callback->openGifByNewAnim(length);
    if (newAnim) {
        initGifAsTimeline(path, n, w, h, rate, storedLength);
        return;
    }

    d->isAnimDraft = false;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        d->autoDrawData.mutable_gifallframedata()->set_framerate(rate);
    }
    if (!setDraftSize_partial_called_by_ioThread(w, h, orv::resize::kRateSelfDefine))
        return;
    bool framesReady = false;
    if (!runOpenStep(
            [this, d, rate, &framesReady] {
                framesReady = legacyFrames != nullptr;
                if (legacyFrames)
                    legacyFrames->setFrameRate(rate);
                if (d->autoDrawData.pixelcanvas())
                    hideAaBrushForPixelCanvas();
                setCanvasBackground(context->params->canvasKey, false, orv::open::kHostLightTableOpacity, false,
                                    uint32_t(d->autoDrawData.bgcolor()), d->bgPaper.get(), true);
            },
            QStringLiteral("initByGif-old-1")))
        return;
    if (!framesReady) {
        OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("no legacy frame list installed"));
        c->errorMessage = kGifFramesUnavailable;
        return;
    }
    c->showProgress(30);

    QImageReader frames(path);
    frames.setDecideFormatFromContent(true);
    for (int i = 0; i < n; ++i) {
        c->showProgress(int(30 + i * (60.0 / n)));
        if (c->cancelLoad)
            return;
        QImage frame = frames.read();
        bool placing = false;
        if (!runOpenStep(
                [this, &frame, &placing] {
                    const int key = context->params->canvasKey;
                    const int user = PaintEngine::currentUserId();
                    if (!addLayer(key, user, 0, QString(), false, kTreeEditVersion, false, false))
                        return;
                    beginPlacePhoto(&frame, 0, false, false);
                    placing = mDeformController != nullptr;
                },
                QStringLiteral("initByGif-old-frame1")))
            return;
        if (!endGifFramePlacement(frame, placing, i, QStringLiteral("initByGif-old-frame2")))
            return;
    }
    if (!runOpenStep(
            [this, d] {
                const int key = context->params->canvasKey;
                context->layerManager->finishRestoreLayerOrGroupItems();
                addNewFrameFromCurrentLayers(key, 0, nullptr, false, false);
                GifFrameData first;
                if (legacyFrames && legacyFrames->frameAt(0, first))
                    selectLegacyFrame(first.id());
                std::lock_guard<std::mutex> lock(d->infoMutex);
                d->autoDrawData.set_gifmakeopen(true);
            },
            QStringLiteral("initByGif-old-2")))
        return;
    draftLoaded.exchange(true);
    c->showProgress(90);
    OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("initByGif old %1").arg(n));
}

bool OrvGLView::endGifFramePlacement(const QImage& frame, bool placing, int index, const QString& stepName)
{
    PaintContext* c = context;
    QString name, md5;
    if (placing && !c->cancelLoad)
        storePlacedPicture(frame, savePhotosAsJpeg, name, md5, true);
    const bool stored = !md5.isEmpty();
    if (!stored)
        OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("frame %1 placed without its copy").arg(index));
    return runOpenStep(
        [this, &frame, &name, &md5, stored] {
            placePhotoImage = frame;
            endPlacePhoto(stored, [&name, &md5](QString& fileName, QString& sum) {
                fileName = name;
                sum = md5;
            });
        },
        stepName);
}

void OrvGLView::initGifAsTimeline(const QString& path, int n, int w, int h, int rate, float storedLength)
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    if (!setDraftSize_partial_called_by_ioThread(w, h, orv::resize::kRateSelfDefine))
        return;
    bool created = false;
    if (!runOpenStep(
            [this, d, w, h, rate, storedLength, &created] {
                if (d->autoDrawData.pixelcanvas())
                    hideAaBrushForPixelCanvas();
                setCanvasBackground(context->params->canvasKey, false, orv::open::kHostLightTableOpacity, false,
                                    uint32_t(d->autoDrawData.bgcolor()), d->bgPaper.get(), true);
                animCreateTimeline(w, h, rate, storedLength);
                created = animController && animController->activeTrack;
            },
            QStringLiteral("initByGif-new-1")))
        return;
    if (!created) {
        OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("no timeline for %1 fps, %2 s").arg(rate).arg(storedLength));
        c->errorMessage = kImageLoadFailed;
        return;
    }
    c->showProgress(30);

    QImageReader frames(path);
    frames.setDecideFormatFromContent(true);
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        c->showProgress(int(30 + i * (60.0 / n)));
        if (c->cancelLoad)
            return;
        QImage frame = frames.read();
        bool placing = false;
        bool added = false;
        if (!runOpenStep(
                [this, i, &frame, &placing, &added] {
                    const int key = context->params->canvasKey;
                    AnimController* anim = animController.get();
                    if (!anim || !context->isTrackAlive(anim->activeTrack))
                        return;
                    added = animAddFrame(key, PaintEngine::currentUserId(), i, anim->activeTrack->id, QString(),
                                         QString(), QString(), kTreeEditVersion, 1)
                        != nullptr;
                    if (!added)
                        return;
                    beginPlacePhoto(&frame, 0, false, false);
                    placing = mDeformController != nullptr;
                },
                QStringLiteral("initByGif-new-frame1")))
            return;
        // The stored length ends the timeline; frames past it have no place.
        if (!added) {
            OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("frame %1 has no place on the timeline").arg(i));
            break;
        }
        if (!endGifFramePlacement(frame, placing, i, QStringLiteral("initByGif-new-frame2")))
            return;
        ++placed;
    }
    if (placed == 0) {
        c->errorMessage = kImageLoadFailed;
        return;
    }
    // The animation opens on its first frame, as the GIF starts.
    if (!runOpenStep(
            [this] {
                context->layerManager->finishRestoreLayerOrGroupItems();
                if (AnimController* anim = animController.get(); anim && context->isTrackAlive(anim->activeTrack))
                    animSetActiveFrame(0, anim->activeTrack->id);
            },
            QStringLiteral("initByGif-new-2")))
        return;
    draftLoaded.exchange(true);
    c->showProgress(90);
    OrvLog("OrvGLView::initByGif", __LINE__, QStringLiteral("initByGif new %1").arg(placed));
}
