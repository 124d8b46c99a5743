// Qt input turned into the runtime's window-message style input: message
// numbers, virtual key codes, button and modifier bits, device positions.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <Qt>

class QKeyEvent;

namespace orv::webview::input {

constexpr unsigned kMouseMove = 512;
constexpr unsigned kMouseLeave = 675;
constexpr unsigned kKeyRepeatFlag = 0x4000;

constexpr unsigned kLeftButtonFlag = 1;
constexpr unsigned kRightButtonFlag = 2;
constexpr unsigned kShiftFlag = 4;
constexpr unsigned kControlFlag = 8;
constexpr unsigned kMiddleButtonFlag = 16;

// The virtual key of a Qt key when the platform gives none.
unsigned virtualKeyForQtKey(int qtKey);
// The platform's own virtual key of the event, or 0 when it has none in the
// runtime's numbering.
unsigned nativeVirtualKey(const QKeyEvent& event);
unsigned virtualKey(const QKeyEvent& event);

// Press, release and double-click by button; moves and other buttons 512.
unsigned mouseMessage(QEvent::Type type, Qt::MouseButton button);
unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
unsigned hoverFlags(Qt::KeyboardModifiers modifiers);

// Item position to device pixels, rounded half away from zero.
QPoint toDevicePixels(const QPointF& position, double ratio);

} // namespace orv::webview::input
