#include "RenderAssist.h"

#include "Layer.h"
#include "OrvCanvas.h"

RenderAssist::RenderAssist()
{
    while (copyRects.size() < kCopyRectCount)
        copyRects.append(OrvRect());
}

RenderAssist::~RenderAssist()
{
    delete strokeTexture0;
    delete layerSnapshot0;
    delete strokeTexture1;
    delete layerSnapshot1;
    delete strokeTexture2;
    delete layerSnapshot2;
    // The backups and the main layer are references to layers owned elsewhere.
    delete liquefyLayer;
    delete liquefyGridLayer1;
    delete liquefyGridLayer2;
    delete selectionLayer;
    delete filterLayer;
    delete filterWorkLayer;
    delete ownContentLayer;
}

OrvCanvas* RenderAssist::getLiquefyCanvas() const
{
    if (!liquefyLayer)
        return nullptr;
    return liquefyLayer->maskEditing && liquefyLayer->maskCanvas ? liquefyLayer->maskCanvas : liquefyLayer->canvas;
}

OrvCanvas* RenderAssist::strokeTexture(int copy) const
{
    switch (copy) {
    case 0: return strokeTexture0;
    case 1: return strokeTexture1;
    case 2: return strokeTexture2;
    default: return nullptr;
    }
}

OrvCanvas* RenderAssist::layerSnapshot(int copy) const
{
    switch (copy) {
    case 0: return layerSnapshot0;
    case 1: return layerSnapshot1;
    case 2: return layerSnapshot2;
    default: return nullptr;
    }
}
