#include "WebInputForwarder.h"

#include <QKeyEvent>

#include <cmath>

namespace orv::webview::input {

namespace {

// Printable keys other than letters: the low bits of '%' or '.' are the
// codes of Left and Delete, so a typed "50%" would move the caret. They go
// as the key that types them on a US keyboard; the text travels beside.
unsigned punctuationVirtualKey(int qtKey)
{
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return unsigned(qtKey);
    switch (qtKey) {
    case Qt::Key_ParenRight: return 0x30;
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default:
        // Other characters have no key of their own; their text is what
        // counts. Special keys keep their low bits.
        return qtKey < Qt::Key_Escape ? 0u : unsigned(qtKey) & 0xFFu;
    }
}

} // namespace

unsigned virtualKeyForQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return unsigned(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70u + unsigned(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    // Beyond the low 8 bits these would land on unrelated codes (Shift on Space).
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Print: return 44;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return punctuationVirtualKey(qtKey);
    }
}

unsigned nativeVirtualKey(const QKeyEvent& event)
{
#if defined(Q_OS_WIN)
    return event.nativeVirtualKey();
#else
    // X11 and Wayland give key symbols here, not virtual keys.
    Q_UNUSED(event);
    return 0;
#endif
}

unsigned virtualKey(const QKeyEvent& event)
{
    const unsigned native = nativeVirtualKey(event);
    return native != 0 ? native : virtualKeyForQtKey(event.key());
}

unsigned mouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    int column = 0;
    switch (type) {
    case QEvent::MouseButtonPress: column = 0; break;
    case QEvent::MouseButtonRelease: column = 1; break;
    case QEvent::MouseButtonDblClick: column = 2; break;
    default: return kMouseMove;
    }
    switch (button) {
    case Qt::LeftButton: return 513u + unsigned(column);
    case Qt::RightButton: return 516u + unsigned(column);
    case Qt::MiddleButton: return 519u + unsigned(column);
    default: return kMouseMove;
    }
}

unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = hoverFlags(modifiers);
    if (buttons & Qt::LeftButton)
        flags |= kLeftButtonFlag;
    if (buttons & Qt::RightButton)
        flags |= kRightButtonFlag;
    if (buttons & Qt::MiddleButton)
        flags |= kMiddleButtonFlag;
    return flags;
}

unsigned hoverFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= kControlFlag;
    return flags;
}

QPoint toDevicePixels(const QPointF& position, double ratio)
{
    return QPoint(int(std::lround(position.x() * ratio)), int(std::lround(position.y() * ratio)));
}

} // namespace orv::webview::input
