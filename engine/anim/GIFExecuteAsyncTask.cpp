#include "GIFExecuteAsyncTask.h"

#include "AnimatedGifEncoder.h"
#include "PaintContext.h"

#include <QDebug>

#include <memory>

// One GIF export: the frames of the provider through the encoder into one
// file, which appears under its name only when the export succeeded.
class GIFExecuteAsyncTask {
public:
    GIFExecuteAsyncTask(PaintContext* context, IBitmapProvider<QImage>* provider, const ExportTaskCallbacks& callbacks,
                        float frameRate, QString filePath, int quality, bool transparentBackground,
                        bool useGlobalPalette, bool dither, bool playOnce)
        : context(context)
        , callbacks(callbacks)
        , provider(provider)
        , frameRate(frameRate)
        , filePath(std::move(filePath))
        , quality(quality)
        , transparentBackground(transparentBackground)
        , useGlobalPalette(useGlobalPalette)
        , dither(dither)
        , playOnce(playOnce)
    {
    }

    void doWork();

private:
    void progress(int percent)
    {
        if (context)
            context->showProgress(percent);
    }
    bool stopRequested() const { return context && context->cancelExport.load(); }
    void report(const QString& failure);

    PaintContext* context = nullptr;
    ExportTaskCallbacks callbacks;
    std::unique_ptr<IBitmapProvider<QImage>> provider;
    float frameRate = 0;
    QString filePath;
    bool success = false;
    int quality = 10;
    bool transparentBackground = false;
    bool useGlobalPalette = false;
    bool dither = false;
    bool playOnce = false;
};

void GIFExecuteAsyncTask::report(const QString& failure) { callbacks.report(success, failure); }

void GIFExecuteAsyncTask::doWork()
{
    success = true;
    progress(12);
    // An animation without frames would give a GIF no reader accepts.
    if (!provider || provider->count() <= 0) {
        qWarning().noquote() << "genGifFrameBitmap doWork: no frames to export";
        if (provider)
            provider->finish();
        success = false;
        report(QString());
        return;
    }

    AnimatedGifEncoder encoder;
    if (!encoder.start(filePath)) {
        provider->finish();
        success = false;
        report(QStringLiteral("Failed to write GIF file"));
        return;
    }
    // Without the looping block the animation plays once; a loop count of
    // 1 would play it twice.
    if (!playOnce)
        encoder.setLoopCount(0);
    encoder.setFrameRate(frameRate);
    if (transparentBackground)
        encoder.setTransparentColor(0xFF000000);
    encoder.setSampleFactor(quality);
    encoder.setGlobalPalette(useGlobalPalette);
    encoder.setDither(dither);
    if (context)
        encoder.setCancelFlag(&context->cancelExport);
    // A frame's progress once it is in the file; the next frames are
    // rendered meanwhile.
    encoder.setFrameWrittenCallback([this](int i) { progress(int(float(i) * 60.0f / float(provider->count()) + 30.0f)); });
    progress(30);

    int written = 0;
    if (useGlobalPalette) {
        const QImage first = provider->next();
        provider->reset();
        if (first.isNull())
            success = false;
        else
            encoder.learnGlobalPalette(provider.get(), first.width(), first.height());
    }
    provider->reset();
    if (success && provider->hasNext()) {
        for (int i = 0;; ++i) {
            if (stopRequested())
                break;
            qDebug().noquote() << "genGifFrameBitmap doWork index = " << i;
            const QImage frame = provider->next();
            if (frame.isNull()) {
                success = false;
                break;
            }
            if (encoder.addFrame(frame))
                ++written;
            if (encoder.writeFailed())
                break; // the disk is full or gone: no use rendering more
            if (!provider->hasNext())
                break;
        }
    }
    QString failure;
    if (success && !stopRequested() && written > 0) {
        // The frames still being encoded go in before the trailer; a cancel
        // meanwhile drops the file.
        if (!encoder.finish()) {
            success = false;
            if (!stopRequested())
                failure = QStringLiteral("Failed to write GIF file");
        }
    } else {
        // Cancelled or failed: nothing is left under the target name.
        encoder.abandon();
        success = false;
    }
    progress(90);
    provider->finish();
    report(failure);
}

void runGifExport(PaintContext* context, IBitmapProvider<QImage>* provider, const ExportTaskCallbacks& callbacks,
                  int frameRate, QString filePath, int quality, bool transparentBackground, bool useGlobalPalette,
                  bool dither, bool playOnce)
{
    GIFExecuteAsyncTask task(context, provider, callbacks, float(frameRate), std::move(filePath), quality,
                             transparentBackground, useGlobalPalette, dither, playOnce);
    task.doWork();
}
