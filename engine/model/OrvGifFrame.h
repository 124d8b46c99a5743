#pragma once

#include "IOrvFrame.h"

#include <QImage>
#include <QtGlobal>

class Layer;
class PaintContext;

// A frame of the frame list (GifMakeData). The model creates, retires and
// deletes these; a retired object keeps answering its id so pointers the
// main program holds stay valid until the view closes.
class OrvGifFrame : public IOrvFrame {
public:
    OrvGifFrame(PaintContext* context, int frameId);
    ~OrvGifFrame() override;

    int getFrameId() override;
    OrvRender* createFrameThumb() override;
    void getThumbImage(std::function<void(QImage&)> callback) override;

    PaintContext* context = nullptr;
    const int frameId;
    int canvasRevision = -1; // thumbnail revision `canvas` was drawn for
    int thumbRevision = -1;  // thumbnail revision of `thumbImage`
    QImage thumbImage;
    Layer* canvas = nullptr; // owned; the thumbnail canvas the cache counts
    qint64 canvasBytes = 0;
    bool retired = false;
};
