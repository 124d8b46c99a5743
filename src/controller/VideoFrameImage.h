#pragma once

#include <QImage>

class QVideoFrame;

namespace orv::app {

// The picture of a decoded video frame, converted on the CPU for the common
// software formats (planar and semi-planar YUV, packed RGB), so it works on
// any thread and without a window system. A null image for other formats.
QImage videoFrameToImage(const QVideoFrame& frame);

} // namespace orv::app
