#pragma once

#include "ExportParams.h"
#include "IBitmapProvider.h"

#include <QImage>
#include <QList>
#include <QString>

class PaintContext;

// The frames of the open draft's animation, rendered one by one on the
// render thread while the caller (an export task on the IO thread) waits:
// the track timeline of an animation draft, else the frame list.
class BitmapProvider final : public IBitmapProvider<QImage> {
public:
    BitmapProvider(PaintContext* context, bool saveCover, bool watermark, const ExportParams& params, int repeat);
    ~BitmapProvider() override;

    bool hasNext() override;
    int count() override;
    QImage next() override;
    bool hasBefore() override;
    QImage before() override;
    void reset() override;
    void finish() override;

    // 0 for "GIF", 3 for "FRAMES", 1 otherwise.
    int kind() const;

private:
    // On the render thread, once: which source the draft has and its frames.
    void measure();
    void collectFrameIndices();
    bool trackMode() const;
    QImage render(int frame, bool exportSize, const QString& jobName);
    class OrvGLView* view() const;

    PaintContext* context = nullptr;
    int index = 0;
    bool saveCover = false;
    bool watermark = false;
    QString format;
    int repeat = 1;
    QList<int> frameIndices;
    bool measured = false;
    bool track = false;
    int legacyCount = 0;
};
