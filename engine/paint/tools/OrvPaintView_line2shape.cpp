// The host's request to turn the running stroke into a shape at once.
#include "OrvPaintView.h"

#include "PaintContext.h"

void OrvPaintView::recognizeShapeNow()
{
    if (!readyFor("recognizeShapeNow"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner] {
        // A job left from an earlier draft's context recognises nothing.
        if (context == owner && canRecognizeShapeNow())
            onLine2Shape();
    }, QStringLiteral("recognizeShapeNow"), false);
}
