// Wiggly drafts: every line lives on three layers with different seeds and
// the view cycles the three legacy frames that each show one of them.
#include "OrvGLView.h"

#include "DrawModel.pb.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QDateTime>

#include <algorithm>

int OrvGLView::wigglyIntervalMs(int frameRate) { return 1000 / std::max(frameRate, 1); }

void OrvGLView::startPlayWigglyAnim()
{
    // Without a model the frames are not known yet: a later call may start.
    if (wigglyPlaying || !context || !context->params || !context->params->wigglyDraft || !legacyFrames)
        return;
    wigglyPlaying = true;
    const int count = legacyFrames->frameCount();
    if (count <= 0) {
        context->params->wigglyDraft = false;
        if (onWigglyDrawCleared)
            onWigglyDrawCleared();
        return;
    }
    legacyFrames->setPlaying(true);
    const int selected = legacyFrames->selFrameId();
    wigglyFrameIndex = 0;
    for (int i = 0; i < count; ++i) {
        GifFrameData frame;
        if (legacyFrames->frameAt(i, frame) && frame.id() == selected) {
            wigglyFrameIndex = i;
            break;
        }
    }
    const int interval = wigglyIntervalMs(legacyFrames->frameRate());
    postEvent([this, interval, selected] { playWigglyAnimInTimer(interval, selected); });
    const int64_t now = clockMs ? clockMs() : QDateTime::currentMSecsSinceEpoch();
    if (now - wigglyStampMs > 1000) {
        markModified();
        wigglyStampMs = now;
    }
}

void OrvGLView::playWigglyAnimInTimer(int intervalMs, int frameId)
{
    if (!(draftReplayState && draftReplayState()))
        queueEvent([this] { advanceWigglyFrame(); }, QStringLiteral("OrvGLView::playWigglyAnimInTimer"), false);
    // The loop ends with the view: delayed calls of a view that is no longer
    // current are dropped.
    const int interval = std::max(intervalMs, 1);
    postDelayed(interval, [this, interval, frameId] { playWigglyAnimInTimer(interval, frameId); });
}

void OrvGLView::advanceWigglyFrame()
{
    if (wigglyPaused || !legacyFrames || !context || !context->params)
        return;
    const int count = legacyFrames->frameCount();
    if (count <= 0)
        return;
    wigglyFrameIndex = wigglyFrameIndex + 1 >= count ? 0 : wigglyFrameIndex + 1;
    GifFrameData frame;
    if (!legacyFrames->frameAt(wigglyFrameIndex, frame))
        return;
    context->params->setFrameData(&frame);
    legacyFrames->setSelFrameId(frame.id());
    renderCanvas(nullptr, -1);
}

bool OrvGLView::checkWigglyLayers()
{
    if (!context || !context->params || !context->params->wigglyDraft || !context->layerManager)
        return true;
    if (context->layerManager->getLayers(context->params->canvasKey).size() >= 3)
        return true;
    showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。")));
    return false;
}
