// The host's frame-list slots: video-making mode, frame rate, listeners,
// the frame list and its edits, playback of the frames with the draft's
// sound, and the light table.
#include "OrvPaintView.h"

#include "ActionRecorders.h"
#include "AudioMixer.h"
#include "AudioPlayer.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "IOrvFrame.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PlaybackPacer.h"

#include <QByteArray>
#include <QThreadPool>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int kGifPlaySampleRate = 44100;
constexpr int kGifPlayChannels = 2;

} // namespace

bool OrvPaintView::withDrawData(const std::function<void(DrawData&)>& fn)
{
    DrawData* data = openDraftData;
    if (!data)
        return false;
    DraftEntity* draft = context ? context->draft : nullptr;
    if (draft) {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        fn(*data);
    } else {
        fn(*data);
    }
    return true;
}

std::shared_ptr<const OrvLegacyFrameEventCallback> OrvPaintView::frameListener()
{
    std::lock_guard<std::mutex> lock(frameEventMutex);
    return frameEvents;
}

// --- Mode and settings ---

bool OrvPaintView::isMakeVideoOpened()
{
    if (!readyFor("isMakeVideoOpened"))
        return false;
    bool open = false;
    withDrawData([&](DrawData& d) { open = d.gifmakeopen(); });
    return open;
}

void OrvPaintView::setMakeVideoOpened(bool opened)
{
    if (!readyFor("setMakeVideoOpened"))
        return;
    queueEvent([this, opened] {
        if (!draftLoaded || !context || !context->draft)
            return;
        bool changed = false;
        bool bgHidden = false;
        withDrawData([&](DrawData& d) {
            changed = d.gifmakeopen() != opened;
            if (changed)
                d.set_gifmakeopen(opened);
            bgHidden = d.bgishide();
        });
        if (!changed)
            return;
        if (legacyFrames && legacyFrames->frameCount() == 0) {
            const Envelope e = envelope();
            OrvGLView::addNewFrame(e.key, -1, -1, {}, !bgHidden, true);
            legacyFrames->setCoverPos(0);
        }
        markModified();
    }, QStringLiteral("OrvPaintView::setMakeVideoOpened"), true);
}

int OrvPaintView::getFrameRate()
{
    if (!readyFor("getFrameRate"))
        return 0;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    return frames ? frames->frameRate() : 0;
}

void OrvPaintView::setFrameRate(int rate)
{
    if (!readyFor("setFrameRate"))
        return;
    // No undo step, but the rate is kept with the draft: a change of it is
    // a change a save must keep.
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    if (frames && frames->frameRate() != rate) {
        frames->setFrameRate(rate);
        markModified();
    }
}

// --- Listeners ---

void OrvPaintView::setLegacyFrameEventCallback(OrvLegacyFrameEventCallback* listener)
{
    // The host clears its listener before it lets the record go, even from
    // a view that is no longer ready.
    if (listener && !readyFor("setLegacyFrameEventCallback"))
        return;
    OrvGLView::setLegacyFrameEventCallback(listener);
}

bool OrvPaintView::setLegacyFrameEventCallbackV2(OrvLegacyFrameEventCallbackV2* callback)
{
    if (!callback) {
        OrvGLView::setLegacyFrameEventCallbackV2(nullptr);
        return true;
    }
    if (!isReady() || callback->version != 2 || !callback->onChangeSet) {
        OrvGLView::setLegacyFrameEventCallbackV2(nullptr);
        return false;
    }
    OrvGLView::setLegacyFrameEventCallbackV2(callback);
    std::shared_ptr<const OrvLegacyFrameEventCallbackV2> registered;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        registered = frameEventsV2;
        generation = frameEventsV2Generation;
    }
    auto stillRegistered = [this, registered, generation] {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        return frameEventsV2 == registered && frameEventsV2Generation == generation;
    };
    queueEvent([this, registered, stillRegistered] {
        if (!stillRegistered() || !legacyFrames)
            return;
        prepareFrameCompositeLayer();
        auto set = std::make_shared<OrvLegacyFrameChangeSet>();
        set->version = 2;
        set->baseRevision = set->revision = legacyFrames->revision();
        set->selectedFrameId = legacyFrames->selFrameId();
        set->coverFrameIndex = legacyFrames->coverPos();
        set->snapshot = true;
        const QList<IOrvFrame*> objects = legacyFrames->frameObjects();
        for (int i = 0; i < objects.size(); ++i) {
            GifFrameData frame;
            const int id = legacyFrames->frameAt(i, frame) ? frame.id() : (objects[i] ? objects[i]->getFrameId() : -1);
            set->changes.append(
                {0, id, -1, i, int64_t(legacyFrames->thumbRevisionOf(id)), objects[i]});
        }
        delay(0, [this, registered, stillRegistered, set] {
            if (stillRegistered() && registered->onChangeSet)
                registered->onChangeSet(paintInterface, *set);
        });
    }, QStringLiteral("OrvPaintView::setLegacyFrameEventCallbackV2"), true);
    return true;
}

bool orvSetLegacyFrameEventCallbackV2(OrvPaint* paint, OrvLegacyFrameEventCallbackV2* callback)
{
    OrvGLView* current = global_paint_view.load();
    if (!paint || !current || static_cast<OrvPaint*>(current) != paint)
        return false;
    auto* view = dynamic_cast<OrvPaintView*>(current);
    return view && view->setLegacyFrameEventCallbackV2(callback);
}

// --- The list ---

void OrvPaintView::getFrames(std::function<void(const QList<IOrvFrame*>&)> done)
{
    if (!readyFor("getFrames"))
        return;
    queueEvent([this, done] {
        QList<IOrvFrame*> frames;
        if (legacyFrames) {
            prepareFrameCompositeLayer();
            frames = legacyFrames->frameObjects();
        }
        if (done)
            postEvent([done, frames] { done(frames); });
    }, QStringLiteral("OrvPaintView::getFrames"), true);
}

int OrvPaintView::getSelectedFrameId()
{
    if (!readyFor("getSelectedFrameId"))
        return 0;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    return frames ? frames->selFrameId() : 0;
}

void OrvPaintView::changeActiveFrame(IOrvFrame* frame)
{
    if (!readyFor("changeActiveFrame"))
        return;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    // Only a frame of this list is asked for its id.
    if (!frames || !frame || !frames->containsFrame(frame))
        return;
    const int id = frame->getFrameId();
    if (id == frames->selFrameId())
        return;
    frames->setSelFrameId(id);
    qCInfo(lcOrvView).noquote() << "changeActiveFrame" << id;
    queueEvent([this, id] {
        if (legacyFrames)
            selectLegacyFrame(id);
    }, QStringLiteral("OrvPaintView::changeActiveFrame"), false);
}

int OrvPaintView::getCoverFrameIndex()
{
    if (!readyFor("getCoverFrameIndex"))
        return 0;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    return frames ? frames->coverPos() : 0;
}

void OrvPaintView::setCoverFrameIndex(int index)
{
    if (!readyFor("setCoverFrameIndex") || !context->draft)
        return;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    if (!frames)
        return;
    frames->setCoverPos(index);
    markModified();
}

// --- Edits ---

void OrvPaintView::addNewFrame()
{
    if (!readyFor("addNewFrame"))
        return;
    queueEvent([this] {
        bool bgHidden = false;
        withDrawData([&](DrawData& d) { bgHidden = d.bgishide(); });
        const Envelope e = envelope();
        OrvGLView::addNewFrame(e.key, -1, -1, {}, !bgHidden, true);
    }, QStringLiteral("OrvPaintView::addNewFrame"), true);
}

void OrvPaintView::addNewFrameFromCurrentLayers()
{
    if (!readyFor("addNewFrameFromCurrentLayers"))
        return;
    queueEvent([this] {
        const Envelope e = envelope();
        OrvGLView::addNewFrameFromCurrentLayers(e.key, e.frameId, nullptr, true, true);
    }, QStringLiteral("OrvPaintView::addNewFrameFromCurrentLayers"), true);
}

void OrvPaintView::moveFrame(int from, int to)
{
    if (!readyFor("moveFrame"))
        return;
    queueEvent([this, from, to] {
        OrvGLView::moveFrame(envelope().key, from, to, false, true);
    }, QStringLiteral("OrvPaintView::moveFrame"), true);
}

void OrvPaintView::deleteFrame(int frameId)
{
    if (!readyFor("deleteFrame"))
        return;
    queueEvent([this, frameId] {
        if (!legacyFrames || legacyFrames->frameCount() == 0 || frameId <= 0)
            return;
        bool bgHidden = false;
        withDrawData([&](DrawData& d) { bgHidden = d.bgishide(); });
        OrvGLView::deleteFrame(envelope().key, frameId, bgHidden ? 0 : 1, true);
    }, QStringLiteral("OrvPaintView::deleteFrame"), true);
}

// --- Playback ---

void OrvPaintView::startPlayGif(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay)
{
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    if (!readyFor("startPlayGif") || !frames || frames->isPlaying())
        return;
    if (!isDragPlay)
        stopPlayGif();
    const quint64 generation = ++gifPlayGeneration;
    frames->setPlaying(true);
    qCInfo(lcOrvView).noquote() << "startPlayGif" << startTimeSec << endTimeSec << intervalTime << isDragPlay;

    int passes = 1;
    if (!isDragPlay) {
        OrvPaintCallback* h = host();
        passes = h ? h->gifPreviewCount() : 1;
        const int count = frames->frameCount();
        GifFrameData last;
        if (passes > 0 && count > 0 && frames->frameAt(count - 1, last) && last.id() == frames->selFrameId())
            passes += 1;
        passes = std::max(passes, 0);
    }
    queueEventUnique([this] {
        if (context && context->params)
            context->params->setFrameData(nullptr);
    }, QStringLiteral("OrvPaintView::startPlayGif"), false);

    bool withSound = true;
    if (isDragPlay) {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        withSound = !context->audioSlices.isEmpty();
    }
    playGif(startTimeSec, endTimeSec, intervalTime, isDragPlay, passes, generation, withSound);
}

void OrvPaintView::playGif(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay, int passes,
                           quint64 generation, bool startPlayer)
{
    AudioPlayer* output = audioPlayer();
    const quint64 sound = startPlayer ? output->newSession() : 0;
    if (startPlayer) {
        delay(0, [this, generation, sound] {
            if (gifPlayGeneration.load() != generation)
                return;
            AudioPlayer* player = audioPlayer();
            player->stop();
            player->start(kGifPlaySampleRate, kGifPlayChannels, sound);
        });
    }
    AudioMixer* m = mixer();
    PaintContext* ctx = context;
    auto counted = std::make_shared<PlayTaskCount>(playLock);
    QThreadPool::globalInstance()->start([this, m, ctx, startTimeSec, endTimeSec, intervalTime, isDragPlay, passes,
                                          generation, startPlayer, counted, output, sound] {
        auto current = [&] { return isCurrentPaintContext(ctx) && gifPlayGeneration.load() == generation; };
        if (!m || !current())
            return;
        // The mix of the draft's slices for this playback.
        m->stop();
        m->reset();
        QList<OrvAudioTrackSlice*> slices;
        if (startPlayer) {
            {
                std::lock_guard<std::recursive_mutex> lock(ctx->audioMutex);
                slices = ctx->audioSlices;
            }
            m->decodeSlices(slices, nullptr, false);
        }
        m->prepareMixOfSlices(slices, intervalTime);

        std::atomic<bool> reachedEnd{false};
        // Frames with sound keep to what the output has played; silent
        // ones to the clock.
        PlaybackPacer::SoundPosition heard;
        if (startPlayer && m->mixesSound())
            heard = [output, sound] { return output->playedUs(sound); };
        PlaybackPacer pacer(heard, current);
        AudioMixCallbacks callbacks;
        callbacks.onData = [this, m, &current, &pacer, generation, startPlayer](unsigned char* data, int length) {
            if (length <= 0 || !data)
                return;
            if (!current()) {
                m->stop();
                return;
            }
            if (startPlayer) {
                const QByteArray block(reinterpret_cast<const char*>(data), length);
                delay(0, [this, generation, block] {
                    if (gifPlayGeneration.load() == generation)
                        audioPlayer()->write(block.constData(), int(block.size()), 1.0f);
                });
            }
            pacer.paceBlock(length);
        };
        // A frame is reported once its sound is heard.
        callbacks.onProgress = [this, &current, &pacer, generation, isDragPlay](float t) {
            if (isDragPlay || !current())
                return;
            pacer.report([this, generation, t] {
                delay(0, [this, generation, t] {
                    if (gifPlayGeneration.load() != generation)
                        return;
                    if (const auto listener = frameListener(); listener && listener->onPlay)
                        listener->onPlay(t);
                });
            });
        };
        callbacks.onFinish = [&reachedEnd] { reachedEnd = true; };

        double from = startTimeSec;
        int left = passes;
        while (current()) {
            reachedEnd = false;
            m->mixRange(quint64(std::max(0.0, from) * 1000000.0), quint64(std::max(0.0, endTimeSec) * 1000000.0),
                        callbacks, true);
            if (!reachedEnd || !current())
                break;
            if (isDragPlay || left == 1)
                pacer.finish();
            if (isDragPlay) {
                if (const std::shared_ptr<LegacyFrameModel> frames = legacyFrames)
                    frames->setPlaying(false);
                break;
            }
            if (left == 1) {
                delay(0, [this, generation] {
                    if (gifPlayGeneration.load() != generation)
                        return;
                    const auto listener = frameListener();
                    if (listener && listener->onEndPlay)
                        listener->onEndPlay();
                    stopPlayGif();
                    if (listener && listener->onPreviewTimesUsedUp)
                        listener->onPreviewTimesUsedUp();
                });
                break;
            }
            if (left > 1)
                --left;
            from = 0.0;
        }
    });
}

void OrvPaintView::stopPlayGif()
{
    if (!readyFor("stopPlayGif"))
        return;
    qCInfo(lcOrvView).noquote() << "stopPlayGif";
    ++gifPlayGeneration;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    // The mixer and the sound output are shared with the timeline's
    // playback: only a running frame-list playback lets go of them.
    if (!frames || !frames->isPlaying())
        return;
    if (AudioMixer* m = audioMixer.get()) {
        m->stop();
        m->reset();
    }
    delay(0, [this] { audioPlayer()->stop(); });
    frames->setPlaying(false);
}

// --- Light table ---

void OrvPaintView::setTouguangtaiState(bool on)
{
    if (!readyFor("setTouguangtaiState"))
        return;
    queueEvent([this, on] {
        withDrawData([&](DrawData& d) { d.set_touguangtaion(on); });
        const Envelope e = envelope();
        OrvGLView::setTouguangtaiState(e.key, on, true);
        markModified();
    }, QStringLiteral("OrvPaintView::setTouguangtaiState"), true);
}

void OrvPaintView::setTouguangtaiOpacity(float opacity)
{
    if (!readyFor("setTouguangtaiOpacity"))
        return;
    queueEvent([this, opacity] {
        bool same = false;
        withDrawData([&](DrawData& d) {
            same = d.touguangtaiopacity() == opacity;
            if (!same)
                d.set_touguangtaiopacity(opacity);
        });
        if (same)
            return;
        const Envelope e = envelope();
        OrvGLView::setTouguangtaiOpacity(e.key, opacity, true);
    }, QStringLiteral("OrvPaintView::setTouguangtaiOpacity"), true);
}

bool OrvPaintView::getTouguangtaiState()
{
    if (!readyFor("getTouguangtaiState"))
        return false;
    bool on = false;
    withDrawData([&](DrawData& d) { on = d.touguangtaion(); });
    return on;
}

float OrvPaintView::getTouguangtaiOpacity()
{
    float stored = 0.0f;
    if (isReady())
        withDrawData([&](DrawData& d) { stored = d.touguangtaiopacity(); });
    if (stored > 0.0f)
        return stored;
    OrvPaintCallback* h = host();
    return h ? h->touguangtaiOpacity() : 0.0f;
}
