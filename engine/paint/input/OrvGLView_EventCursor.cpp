// The host's mouse cursor over the canvas, chosen from the tool, the
// shortcut tool and the user's cursor settings.
#include "OrvGLView.h"

#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "ShapeModule.h"
#include "common/DisplayUnits.h"

#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <mutex>

namespace {
constexpr int kDefault = 0;
constexpr int kBlank = 1;
constexpr int kHand = 2;
constexpr int kZoomIn = 101;
constexpr int kZoomOut = 102;
constexpr int kPicker = 103;
constexpr int kRotate = 104;

enum class ImageCursor { Picker, Rotate, ZoomIn, ZoomOut };

// Process-wide, made on first use and never freed; null when the resource
// cannot be read. GUI thread (QPixmap).
QCursor* imageCursor(ImageCursor which)
{
    static std::mutex mutex;
    static QCursor* cursors[4] = {};
    static bool tried[4] = {};
    static const char* const files[4] = {":/orveng/cursor/xiguan.svg", ":/orveng/cursor/xuanzhuan.svg",
                                         ":/orveng/cursor/fangda.svg", ":/orveng/cursor/suoxiao.svg"};
    const int i = int(which);
    std::lock_guard<std::mutex> lock(mutex);
    if (!tried[i]) {
        tried[i] = true;
        const int side = int(dp2px(50));
        QImageReader reader(QString::fromLatin1(files[i]));
        reader.setScaledSize(QSize(side, side));
        QImage image = reader.read();
        if (!image.isNull()) {
            if (image.size() != QSize(side, side))
                image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Hot spot (-1, -1): the pixmap's centre.
            cursors[i] = new QCursor(QPixmap::fromImage(image), -1, -1);
        }
    }
    return cursors[i];
}
} // namespace

QCursor* OrvGLView::pickColorCursor() { return imageCursor(ImageCursor::Picker); }

void OrvGLView::resetMouseCursor(bool reset, bool force)
{
    OrvPaintCallback* host = m_callback;
    if (reset) {
        mCursorKind = kDefault;
        mCursorLocked = false;
        if (host)
            postEvent([host] { host->setCursor(nullptr); });
        return;
    }
    if (mCursorLocked)
        return;
    if (force)
        mCursorKind = -1;
    auto sendDefault = [this, host] {
        if (mCursorKind.exchange(kDefault) != kDefault && host)
            postEvent([host] { host->setCursor(nullptr); });
    };
    switch (shortcutTool) {
    case 1:
        setMouseAsMove();
        return;
    case 2:
        setMouseAsScale();
        return;
    case 3:
        setMouseAsRot();
        return;
    case 4:
        setMouseAsPickColor();
        return;
    case 5:
        sendDefault();
        return;
    default:
        break;
    }
    switch (currentToolId) {
    case TOOL_ID_Move:
        setMouseAsMove();
        return;
    case TOOL_ID_Rot:
        setMouseAsRot();
        return;
    case TOOL_ID_Scale:
        setMouseAsScale();
        return;
    case TOOL_ID_Pick_Color:
        setMouseAsPickColor();
        return;
    case TOOL_ID_Brush:
    case TOOL_ID_Tumo:
    case TOOL_ID_Eraser:
        break;
    default:
        sendDefault();
        return;
    }
    const ShapeModule* shape = shapeModuleState();
    // An open shape is edited with its handles under the host's own cursor.
    // It stays there on every refresh while the shape is open, so the
    // choice does not flip between that cursor and the brush's.
    if (currentToolId == TOOL_ID_Brush && shape
        && (shape->editState == ShapeModule::kOpen || shape->curveState == ShapeModule::kCurveOpen)) {
        sendDefault();
        return;
    }
    if (!host)
        return;
    const int outlineType = currentToolId == TOOL_ID_Eraser ? host->eraserCusorType() : host->brushCusorType();
    const bool systemVisible = host->systemCursorVisible();
    // A shape made from a line keeps the cursor it has while the outline
    // shows on hover.
    if (outlineType >= 2 && shape && shape->fromOneLineShape)
        return;
    const int wanted = systemVisible ? kDefault : kBlank;
    if (mCursorKind.exchange(wanted) == wanted)
        return;
    postEvent([host, systemVisible] {
        QCursor cursor(systemVisible ? Qt::ArrowCursor : Qt::BlankCursor);
        host->setCursor(&cursor);
    });
}

void OrvGLView::setMouseAsMove()
{
    const bool pressed = pointerDown;
    if (mCursorKind == kHand && mHandPressed == pressed)
        return;
    mCursorKind = kHand;
    mHandPressed = pressed;
    if (OrvPaintCallback* host = m_callback) {
        postEvent([host, pressed] {
            QCursor cursor(pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
            host->setCursor(&cursor);
        });
    }
}

void OrvGLView::setMouseAsRot()
{
    if (mCursorKind.exchange(kRotate) == kRotate)
        return;
    if (OrvPaintCallback* host = m_callback)
        postEvent([host] { host->setCursor(imageCursor(ImageCursor::Rotate)); });
}

void OrvGLView::setMouseAsScale()
{
    const bool in = zoomClickIn || shortcutTool == 2;
    const int kind = in ? kZoomIn : kZoomOut;
    if (mCursorKind.exchange(kind) == kind)
        return;
    if (OrvPaintCallback* host = m_callback)
        postEvent([host, in] { host->setCursor(imageCursor(in ? ImageCursor::ZoomIn : ImageCursor::ZoomOut)); });
}

void OrvGLView::setMouseAsPickColor()
{
    OrvPaintCallback* host = m_callback;
    if (pointerDown) {
        // The picker's loupe is drawn by the view.
        if (mCursorKind.exchange(kBlank) != kBlank && host) {
            postEvent([host] {
                QCursor cursor(Qt::BlankCursor);
                host->setCursor(&cursor);
            });
        }
        return;
    }
    if (mCursorKind.exchange(kPicker) != kPicker && host)
        postEvent([host] { host->setCursor(imageCursor(ImageCursor::Picker)); });
}
