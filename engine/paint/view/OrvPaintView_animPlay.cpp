// Playback of the timeline with its sound: a task on the global thread pool
// mixes the slices block by block, hands each block to the sound output on
// the async-call thread and keeps a little ahead of what the output has
// played (of the clock, while nothing is heard); each frame is reported
// once the output has played its sound, so the head follows what is heard.
#include "OrvPaintView.h"

#include "AnimController.h"
#include "AudioMixer.h"
#include "AudioPlayer.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PlaybackPacer.h"

#include <QByteArray>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int kPlaySampleRate = 44100;
constexpr int kPlayChannels = 2;

} // namespace

void OrvPaintView::animStartPlay(float start, float end)
{
    if (!readyFor("animStartPlay"))
        return;
    queueEvent([this, start, end] {
        AnimController* c = animController.get();
        if (!c || c->playing)
            return;
        ++animPlayGeneration;
        c->setPlaying(true);
        if (OrvPaintCallback* h = host())
            postEvent([h] { h->animStartPlay(); });
        AudioMixer* m = mixer();
        if (m)
            m->setReverse(false);
        c->updatePlayDuration();
        const int fps = c->frameRate > 0 ? c->frameRate : 1;
        const double step = 1.0 / fps;
        OrvPaintCallback* h = host();
        const int playCount = h ? h->animPlayCount() : 0;
        double first = 0.0;
        if (playCount != 1) {
            const float active = c->activeFrameIndex == INT_MAX ? 0.0f : float(c->activeFrameIndex) / float(fps);
            first = std::clamp(double(active), double(start), std::max(double(start), double(end)));
        }
        qCInfo(lcOrvView).noquote() << "animPlay" << "start" << c->onionSkinEnable << c->onionSkinBeforeCount
                                    << c->onionSkinAfterCount;
        if (!isReady())
            return;
        animPlay(step, double(start), double(end), false, playCount, first);
    }, QStringLiteral("OrvPaintView::animStartPlay"), true);
}

void OrvPaintView::animPlay(double step, double start, double end, bool, int playCount, double firstStart)
{
    const quint64 generation = animPlayGeneration.load();
    AudioPlayer* output = audioPlayer();
    const quint64 sound = output->newSession();
    // A new output for each playback, opened on the thread that writes to it.
    delay(0, [this, generation, sound] {
        if (animPlayGeneration.load() != generation)
            return;
        AudioPlayer* player = audioPlayer();
        player->stop();
        player->start(kPlaySampleRate, kPlayChannels, sound);
    });
    AudioMixer* m = mixer();
    PaintContext* ctx = context;
    auto counted = std::make_shared<PlayTaskCount>(playLock);
    QThreadPool::globalInstance()->start([this, m, ctx, step, generation, start, end, playCount, firstStart,
                                          counted, output, sound] {
        auto current = [&] { return isCurrentPaintContext(ctx) && animPlayGeneration.load() == generation; };
        if (!m || !isCurrentPaintContext(ctx))
            return;
        m->stop();
        m->reset();
        QList<OrvAudioTrackSlice*> slices;
        {
            std::lock_guard<std::recursive_mutex> lock(ctx->audioMutex);
            slices = ctx->audioSlices;
        }
        DecodeListener listener;
        listener.onWave = [this](OrvAudioTrackSlice* slice, RecordAudio::Wave* wave, float, float) {
            if (slice && wave)
                animAddSliceWave(slice->getAudioFileName(), wave);
        };
        m->decodeSlices(slices, &listener, false);
        // Deleted slices are kept for undo but not heard.
        m->prepareMixOfSlices(slices, step);

        AnimController* c = animController.get();
        const float fps = c ? float(c->frameRate > 0 ? c->frameRate : 1) : 1.0f;
        const int lowFrame = int(std::trunc((start + 0.001) * fps));
        const int highFrame = std::max(lowFrame, int(std::trunc((end - 0.001) * fps)));
        double from = firstStart;
        double to = end;
        int count = playCount;
        std::atomic<bool> finished{false};
        // A timeline with sound keeps to what the output has played; a
        // silent one to the clock.
        PlaybackPacer::SoundPosition heard;
        if (m->mixesSound())
            heard = [output, sound] { return output->playedUs(sound); };
        PlaybackPacer pacer(heard, current);
        AudioMixCallbacks callbacks;
        callbacks.onData = [this, m, &current, &pacer, generation](unsigned char* data, int length) {
            if (length <= 0 || !data)
                return;
            if (!current()) {
                // Nothing more of this playback is heard: end the mix now.
                m->stop();
                return;
            }
            const QByteArray block(reinterpret_cast<const char*>(data), length);
            delay(0, [this, generation, block] {
                if (animPlayGeneration.load() == generation)
                    audioPlayer()->write(block.constData(), int(block.size()), 1.0f);
            });
            pacer.paceBlock(length);
        };
        // The head shows a frame once its sound is heard.
        callbacks.onProgress = [this, c, ctx, &current, &pacer, generation, fps, lowFrame, highFrame](float t) {
            if (!current())
                return;
            if (c)
                c->playTimeSec = t;
            const int frame = std::clamp(int(std::trunc(fps * t)), lowFrame, highFrame);
            OrvPaintCallback* h = static_cast<OrvPaintCallback*>(ctx->callback);
            if (!h)
                return;
            pacer.report([this, h, generation, t, frame] {
                postEvent([this, h, generation, t, frame] {
                    if (animPlayGeneration.load() == generation)
                        h->animPlay(t, frame);
                });
            });
        };
        callbacks.onFinish = [&finished] { finished = true; };
        // A playback that ends by itself stops behind the frames it has
        // reported: stopping at once would drop the reports still on their
        // way, the last frame's among them. A stop or a new start meanwhile
        // has already ended this playback.
        auto endHere = [this, generation, &pacer] {
            pacer.finish();
            postEvent([this, generation] {
                if (animPlayGeneration.load() == generation)
                    animStopPlay();
            });
        };

        while (current()) {
            finished = false;
            m->mixRange(quint64(from * 1000000.0), quint64(to * 1000000.0), callbacks, count < 0);
            if (!finished || animPlayGeneration.load() != generation)
                break;
            if (count == 1) {
                endHere();
                break;
            }
            if (count > 1)
                --count;
            if (count >= 0) {
                from = start;
                continue;
            }
            // Back and forth: the turning frame is shown once.
            if (step >= end - start) {
                endHere();
                break;
            }
            m->setReverse(!m->isReverse());
            from = start;
            to = end;
            if (m->isReverse())
                to = std::max(end - step, start);
            else
                from = std::min(start + step, end);
        }
    });
}

void OrvPaintView::animStopPlay()
{
    if (!readyFor("animStopPlay"))
        return;
    ++animPlayGeneration;
    queueEvent([this] {
        AnimController* c = animController.get();
        if (!c || !c->playing)
            return;
        c->setPlaying(false);
        qCInfo(lcOrvView).noquote() << "animPlay" << "stop";
        if (AudioMixer* m = audioMixer.get()) {
            m->stop();
            m->reset();
        }
        delay(0, [this] { audioPlayer()->stop(); });
        renderCanvas(nullptr, currentCanvasKey());
        notifyUpdateLayerList(false, false);
        if (OrvPaintCallback* h = host())
            postEvent([h] { h->animStopPlay(); });
    }, QStringLiteral("OrvPaintView::animStopPlay"), true);
}
