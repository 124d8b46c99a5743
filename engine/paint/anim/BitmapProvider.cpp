#include "BitmapProvider.h"

#include "AnimController.h"
#include "FrameContentList.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "Track.h"

#include <algorithm>
#include <cmath>

BitmapProvider::BitmapProvider(PaintContext* context, bool saveCover, bool watermark, const ExportParams& params,
                               int repeat)
    : context(context)
    , saveCover(saveCover)
    , watermark(watermark)
    , format(params.format.toUpper())
    , repeat(std::max(1, repeat))
{
}

BitmapProvider::~BitmapProvider() = default;

int BitmapProvider::kind() const
{
    if (format == QLatin1String("GIF"))
        return 0;
    if (format == QLatin1String("FRAMES"))
        return 3;
    return 1;
}

OrvGLView* BitmapProvider::view() const
{
    return context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
}

bool BitmapProvider::trackMode() const
{
    return track;
}

void BitmapProvider::measure()
{
    if (measured || !context)
        return;
    OrvGLView* v = view();
    if (!v)
        return;
    // The timeline and the frame list belong to the render thread. A source
    // that cannot reach it (called off the IO thread, view dropping jobs)
    // has no frames, and asks again next time.
    measured = context->runOnGLThreadAndWait([this, v] {
        track = v->isAnimationDraft();
        if (track)
            collectFrameIndices();
        else
            legacyCount = v->legacyFrames ? std::max(0, v->legacyFrames->frameCount()) : 0;
    }, QStringLiteral("BitmapProvider::count"), false);
}

void BitmapProvider::collectFrameIndices()
{
    if (!frameIndices.isEmpty())
        return;
    OrvGLView* v = view();
    AnimController* c = v ? v->animController.get() : nullptr;
    if (!c)
        return;
    const int total = int(std::trunc(float(c->frameRate) * c->totalTimeSec));
    int start = 0;
    int end = total;
    PaintParams* params = context->params;
    if (params && params->intervalExport.load()) {
        const int a = params->intervalStart.load();
        const int b = params->intervalEnd.load();
        if (a >= 0 && a < b) {
            start = a;
            end = b;
        }
    }
    // Every frame from the start up to the furthest end of any content list,
    // empty frames between lists included, capped by the end.
    int furthest = -1;
    for (Track* t : std::as_const(c->tracks)) {
        if (!context->isTrackAlive(t))
            continue;
        for (FrameContentList* list : t->getFrameContentLists()) {
            const int listEnd = context->isFrameContentListAlive(list) ? c->getFrameContentListRange(list).second : -1;
            furthest = std::max(furthest, listEnd);
        }
    }
    for (int i = start; i < std::min(furthest, end); ++i)
        frameIndices.append(i);
}

int BitmapProvider::count()
{
    measure();
    const int frames = track ? int(frameIndices.size()) : legacyCount;
    return frames * repeat;
}

bool BitmapProvider::hasNext()
{
    return index < count();
}

bool BitmapProvider::hasBefore()
{
    return index >= 1 && count() >= index;
}

void BitmapProvider::reset()
{
    index = 0;
}

QImage BitmapProvider::render(int frame, bool exportSize, const QString& jobName)
{
    OrvGLView* v = view();
    if (!v)
        return {};
    QImage image;
    const int frameKind = kind();
    if (track) {
        if (frame < 0 || frame >= frameIndices.size())
            return {};
        const int frameNo = frameIndices.at(frame);
        PaintParams* params = context->params;
        const int w = exportSize && params ? params->exportWidth.load() : 0;
        const int h = exportSize && params ? params->exportHeight.load() : 0;
        context->runOnGLThreadAndWait([&] {
            image = v->genAnimFrameBitmap(frameNo, saveCover, watermark, frameKind, w, h);
        }, jobName, false);
    } else {
        context->runOnGLThreadAndWait([&] {
            image = v->genGifFrameBitmap(frame, saveCover, watermark, frameKind, 0, 0);
        }, jobName, false);
    }
    return image;
}

QImage BitmapProvider::next()
{
    const int n = count();
    if (index < 0 || index >= n)
        return {};
    const int frame = index % (n / repeat);
    ++index;
    return render(frame, true, QStringLiteral("BitmapProvider::next"));
}

QImage BitmapProvider::before()
{
    const int n = count();
    const int d = index - 1;
    if (d < 0 || d >= n)
        return {};
    index = d;
    return render(d % (n / repeat), false, QStringLiteral("BitmapProvider::before"));
}

void BitmapProvider::finish()
{
    OrvGLView* v = view();
    if (!v || !context)
        return;
    context->runOnGLThreadAndWait([v] { v->endAnimExport(); }, QStringLiteral("BitmapProvider::finish"), false);
}
