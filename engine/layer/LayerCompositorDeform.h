#pragma once

// The composition's part of an open free transform: the dirty area that
// follows the moving content, and the canvas a transformed layer is drawn
// from. Private to the compositor's files. Render thread.

class LayerOrGroupItem;
class OrvCanvas;
class PaintParams;

namespace layer_deform {

// A free transform is open on the key and holds items.
bool transformOnKey(const PaintParams& p, int key);
// Grows the current key's dirty area by the transform's previous and
// current bounds, so that both where the content was and where it is now
// are composed again; remembers the current bounds.
void followTransformBounds(PaintParams& p);
// What a layer held by the transform is drawn from: the transform's
// rendering of it, or own when the layer is not held.
OrvCanvas* transformedCanvas(PaintParams& p, int key, LayerOrGroupItem* item, OrvCanvas* own);
// The mask a held item is drawn with: the transform's rendering of its own
// mask while a layer-content transform moves it, else own.
OrvCanvas* transformedMask(PaintParams& p, int key, LayerOrGroupItem* item, OrvCanvas* own);
// A hidden active layer is still drawn while a transform of that single
// item is open on its key.
bool showsHiddenActive(const PaintParams& p, int key, bool isActiveLayer);
// A clipping base that is the transformed active layer is applied with its
// chain opacity only, except for layer-content transforms and transforms of
// a single item.
bool baseTakesChainOpacityOnly(const PaintParams& p, int key, int deformKind, bool isActiveLayer);

} // namespace layer_deform
