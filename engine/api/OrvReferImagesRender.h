#pragma once

#include "OrvCanvasThumbRender.h"

#include <QList>
#include <QString>

// The reference-image board as the host drives it: the canvas thumbnail's
// slots, then these two.
class OrvReferImagesRender : public OrvCanvasThumbRender {
public:
    // Host GUI thread. Paths may be file URLs, percent-encoded or
    // "orvrefer://" paths; the pictures are copied into the draft.
    virtual void addImages(const QList<QString>& paths) = 0;
    virtual void clearMemoryImages() = 0;
};
