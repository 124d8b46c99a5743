// The time-lapse video: the replay plays the draft again from its first
// action while the view renders each picture into its export layer and the
// streaming encoder appends every second one to an H.264 MP4.
#include "ReplayManager.h"

#include "AvcStreamEncoder.h"
#include "DraftEntity.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "ReplayTexts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr int kExportSideLimit = 1080;
constexpr int kExportHdSideLimit = 1920;
constexpr int kExportLowFps = 24;
constexpr int kExportHighFps = 120;
constexpr int kExportWigglyFps = 10;

float clampedSpeed(float speed) { return std::isnan(speed) ? 0.0f : std::clamp(speed, 0.0f, 1.0f); }
} // namespace

int ReplayManager::exportSpeedStep(float speed)
{
    return int(std::lround(clampedSpeed(speed) * 30.0f + 2.0f));
}

QSize ReplayManager::exportVideoSize(int canvasWidth, int canvasHeight, bool hd, bool align16)
{
    const int limit = hd ? kExportHdSideLimit : kExportSideLimit;
    int w = canvasWidth;
    int h = canvasHeight;
    if (w > h && w > limit) {
        h = int(float(limit) * float(h) / float(w));
        w = limit;
    } else if (w <= h && h > limit) {
        w = int(float(limit) * float(w) / float(h));
        h = limit;
    }
    return AvcStreamEncoder::alignVideoSize(w, h, align16);
}

int ReplayManager::exportFrameRate(int actions, float speed, bool wiggly)
{
    const float low = wiggly ? kExportWigglyFps : kExportLowFps;
    const float high = wiggly ? kExportWigglyFps : kExportHighFps;
    const float t = float(std::max(actions, 0)) / 3000.0f;
    const float u = std::sqrt(t) * (clampedSpeed(speed) + 1.0f);
    const float x = u < 1.0f ? 1.0f : std::min(4.0f, u);
    const float v = (x - 1.0f) / 3.0f;
    return int(std::lround((1.0f - v) * low + v * high));
}

bool ReplayManager::exportReplay(const QString& path, bool hd, bool align16, float speed, bool watermark,
                                 OrvReplayListener* listener)
{
    OrvGLView* v = view();
    DraftEntity* d = draft();
    if (!v || !d)
        return false;
    // A second export ends the first as a cancel would.
    abandonExport();

    int canvasWidth = 0;
    int canvasHeight = 0;
    {
        const ExportDraftInfo info = d->infoSnapshot();
        canvasWidth = info.canvaswidth();
        canvasHeight = info.canvasheight();
    }
    if (canvasWidth < 1 || canvasHeight < 1) {
        canvasWidth = int(mInitCanvasWidth);
        canvasHeight = int(mInitCanvasHeight);
    }
    const QSize size = exportVideoSize(canvasWidth, canvasHeight, hd, align16);
    const int fps = exportFrameRate(prepareReplaySource(), speed, mWigglyDraw);

    // The encoder opens first: one that cannot start leaves the view, the
    // pacing and the replay as they were, with nothing to push frames into.
    auto encoder = std::make_unique<AvcStreamEncoder>(mContext);
    if (!encoder->open(fps, path, size.width(), size.height())) {
        OrvLog("ReplayManager::exportReplay", __LINE__,
               QStringLiteral("encoder not opened: %1x%2 at %3 fps").arg(size.width()).arg(size.height()).arg(fps));
        v->showReplayAlert(orv::replay::kExportOpenFailed);
        return false;
    }

    v->setReplayExporting(true);
    resetReplay();
    mSavedStep = mStep.load();
    applyPacing(exportSpeedStep(speed));
    mWatermark = watermark;
    mExportListener = listener;
    mEncoder = encoder.release();
    setState(kPlaying);
    startReplay(mFastMode, true);
    return true;
}

void ReplayManager::cancelExportReplay()
{
    if (mState == kPlaying)
        setState(kPaused);
    abandonExport();
}

void ReplayManager::pushExportFrame(OrvCanvas* canvas)
{
    if (mEncoder)
        mEncoder->pushFrame(canvas, mWatermark);
}

void ReplayManager::abandonExport()
{
    if (!mEncoder)
        return;
    if (OrvGLView* v = view())
        v->setReplayExporting(false);
    std::unique_ptr<AvcStreamEncoder> encoder(mEncoder);
    mEncoder = nullptr;
    encoder->finish(true);
    encoder.reset();
    OrvReplayListener* listener = mExportListener;
    mExportListener = nullptr;
    applyPacing(mSavedStep);
    if (listener && listener->onFinish)
        listener->onFinish(true);
}

bool ReplayManager::finishExport()
{
    if (!mEncoder)
        return true;
    OrvGLView* v = view();
    // The end picture always closes the video, however short the replay.
    if (v)
        v->renderReplayExportFrame(true, true);
    std::unique_ptr<AvcStreamEncoder> encoder(mEncoder);
    mEncoder = nullptr;
    const int frames = encoder->framesWritten();
    const bool landed = encoder->finish(false);
    encoder.reset();
    if (!landed)
        OrvLog("ReplayManager::finishExport", __LINE__,
               QStringLiteral("the video of %1 frames did not reach its path").arg(frames));
    if (v)
        v->setReplayExporting(false);
    applyPacing(mSavedStep);
    if (mWigglyDraw && v)
        v->startPlayWigglyAnim();
    closePdataReader();
    // A replay cut short becomes the draft's history once it played whole.
    if (mRebuiltData && v)
        v->exportDraftFromReplay();
    return landed;
}
