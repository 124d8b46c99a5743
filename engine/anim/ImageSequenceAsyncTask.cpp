#include "ImageSequenceAsyncTask.h"

#include "PaintContext.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString& sequenceFailureMessage()
{
    static const QString message = QStringLiteral("Failed to export image sequence");
    return message;
}

// PNG keeps the alpha (Qt un-premultiplies the provider's premultiplied
// frames on save); JPEG has none, so the frame is laid over white, as the
// canvas shows a hidden background.
QImage sequencePictureOf(const QImage& frame, bool png)
{
    if (png)
        return frame;
    QImage flat(frame.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, frame);
    painter.end();
    return flat;
}

// QImage::save does not see a write that fails when the file is flushed
// (a full disk); this checks every step.
bool writeSequencePicture(const QImage& image, const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image) || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

} // namespace

// One image sequence export: numbered pictures, written into a hidden
// folder next to the target and moved into the target folder only when the
// whole sequence was written.
class ImageSequenceAsyncTask {
public:
    ImageSequenceAsyncTask(PaintContext* context, IBitmapProvider<QImage>* provider,
                           const ExportTaskCallbacks& callbacks, QString outputDir, int format)
        : context(context)
        , callbacks(callbacks)
        , provider(provider)
        , outputDir(QDir::cleanPath(outputDir))
        , format(format)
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
    bool moveIntoPlace(const QString& fromDir, const QStringList& names);
    void report(const QString& failure);

    PaintContext* context = nullptr;
    ExportTaskCallbacks callbacks;
    std::unique_ptr<IBitmapProvider<QImage>> provider;
    QString outputDir;
    int format = 1;
    bool success = false;
};

void ImageSequenceAsyncTask::report(const QString& failure) { callbacks.report(success, failure); }

bool ImageSequenceAsyncTask::moveIntoPlace(const QString& fromDir, const QStringList& names)
{
    if (!QDir().mkpath(outputDir)) {
        qWarning().noquote() << "Failed to create output directory:" << outputDir;
        return false;
    }
    QDir target(outputDir);
    // Something other than a file under one of the names would stop the
    // move halfway: check them all before moving any.
    for (const QString& name : names) {
        const QFileInfo existing(target.filePath(name));
        if (existing.exists() && !existing.isFile()) {
            qWarning().noquote() << "Failed to save image:" << existing.filePath();
            return false;
        }
    }
    for (const QString& name : names) {
        const QString to = target.filePath(name);
        if (QFileInfo::exists(to) && !QFile::remove(to)) {
            qWarning().noquote() << "Failed to save image:" << to;
            return false;
        }
        if (!QFile::rename(QDir(fromDir).filePath(name), to)) {
            qWarning().noquote() << "Failed to save image:" << to;
            return false;
        }
    }
    return true;
}

void ImageSequenceAsyncTask::doWork()
{
    progress(25);
    // The pictures go to a hidden folder beside the target first, so a
    // cancelled or failed export leaves nothing in the target.
    const QFileInfo targetInfo(outputDir);
    const QString parentDir = targetInfo.absolutePath();
    std::unique_ptr<QTemporaryDir> staging;
    if (QDir().mkpath(parentDir)) {
        staging = std::make_unique<QTemporaryDir>(
            QDir(parentDir).filePath(QStringLiteral(".%1.export-XXXXXX").arg(targetInfo.fileName())));
    }
    if (!staging || !staging->isValid()) {
        qWarning().noquote() << "Failed to create output directory:" << outputDir;
        success = false;
        report(sequenceFailureMessage());
        return;
    }

    QString failure = sequenceFailureMessage();
    QStringList names;
    bool cancelled = false;
    if (provider && provider->count() > 0) {
        provider->reset();
        const int n = provider->count();
        const bool png = format == 1;
        const QString suffix = png ? QStringLiteral("png") : QStringLiteral("jpg");
        const char* imageFormat = png ? "PNG" : "JPG";
        success = true;
        if (provider->hasNext()) {
            for (int i = 0;; ++i) {
                if (stopRequested()) {
                    cancelled = true;
                    break;
                }
                const QImage frame = provider->next();
                if (frame.isNull()) {
                    success = false;
                    break;
                }
                const QString name = QStringLiteral("%1.%2").arg(i + 1).arg(suffix);
                const QString path = QDir(staging->path()).filePath(name);
                if (!writeSequencePicture(sequencePictureOf(frame, png), path, imageFormat)) {
                    qWarning().noquote() << "Failed to save image:" << path;
                    success = false;
                    break;
                }
                names.append(name);
                progress(int(float(i) * 60.0f / float(n) + 30.0f));
                if (!provider->hasNext())
                    break;
            }
        }
    }
    progress(90);
    if (provider)
        provider->finish();
    cancelled = cancelled || stopRequested();
    if (cancelled) {
        success = false;
        failure.clear();
    } else if (success && names.isEmpty()) {
        success = false;
    } else if (success && !moveIntoPlace(staging->path(), names)) {
        success = false;
    }
    staging.reset(); // removes what was not moved
    report(failure);
}

void runImageSequenceExport(PaintContext* context, IBitmapProvider<QImage>* provider, const ExportTaskCallbacks& callbacks,
                            QString outputDir, int format)
{
    ImageSequenceAsyncTask task(context, provider, callbacks, std::move(outputDir), format);
    task.doWork();
}
