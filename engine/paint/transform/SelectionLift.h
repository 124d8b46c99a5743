#pragma once

// Lifting the selected part out of a canvas, shared by the selection
// transform's commit and its preview. Render thread, GL context current.

struct OrvRect;
class OrvCanvas;

namespace orv::selection {

// Over rect (whole pixels on the canvas): lifted (canvas size, RGBA, cleared
// first) takes the part of source the mask selects, premultiplied, a one-byte
// source as grey coverage; cutInto, when given, takes source's pixels with
// the selected part taken out (it may be source itself). The mask keeps the
// complement of the selection in its alpha. False when a read or a write
// failed or source has a pixel size other than one or four bytes.
bool liftSelected(OrvCanvas& source, OrvCanvas& mask, const OrvRect& rect, OrvCanvas& lifted, OrvCanvas* cutInto);

// Over rect: picture (canvas size, RGBA, premultiplied), kept only where the
// mask selects, laid over destination (source-over; a one-byte destination
// takes its coverage). False when a read or a write failed.
bool placeInside(OrvCanvas& picture, OrvCanvas& mask, const OrvRect& rect, OrvCanvas& destination);

} // namespace orv::selection
