#pragma once

// Brush thumbnails: their names, the recolouring for the caller's theme, and
// the link to the canvas view that draws them. The memory cache and its lock
// are the brush manager's (thumbCache, thumbMutex); the files live in the
// work root's "brushThumbs3" folder.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class BrushWraper;

// The colours the canvas view draws every thumbnail with.
inline constexpr uint32_t kBrushThumbMainGrey = 0xffc3c3c3u;   // grey level 195
inline constexpr uint32_t kBrushThumbHollowGrey = 0xff636363u; // grey level 99

// "<id>.<tag>.png" with the tag of the brush type: "er" eraser, "tm" smear,
// "lf" both salix-leaf types, "br" anything else.
QString brushThumbName(const QString& brushId, int type);

// Maps grey 99 to hollowColor and grey 195 to mainColor (and every other
// level along that line), per channel, alpha kept. With keepShapeColors only
// grey pixels change. The reference greys give the image back unchanged.
QImage recolorBrushThumb(const QImage& image, uint32_t mainColor, uint32_t hollowColor, bool keepShapeColors);

// The current canvas view's thumbnail drawing: queues a drawing of the
// wrapper's brush for the type under the thumbnail name and calls `deliver`
// with the image on the view's asynchronous-call thread. False when there is
// no ready view. Installed by the view side; unset, nothing is drawn.
using BrushThumbRenderer =
    std::function<bool(BrushWraper* wrapper, int type, const QString& name, std::function<void(const QImage&)> deliver)>;
void setBrushThumbRenderer(BrushThumbRenderer renderer);

// A finished drawing: into the memory cache at once, and written as the
// thumbnail's PNG file on the global IO thread. Null images are dropped.
void storeBrushThumb(const QString& name, const QImage& image);

// How a disk load is bounded.
inline constexpr int kBrushThumbFileWidth = 512;
inline constexpr int kBrushThumbFileHeight = 256;
