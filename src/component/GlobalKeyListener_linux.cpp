// Whether a key combination is grabbed by another X client: the same
// combination is grabbed on the root window on a connection of our own and
// released at once; the server refuses with BadAccess when another client
// holds it.
#include "component/GlobalKeyListener.h"

#include <QByteArray>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orv::app {
namespace {

int g_grabError = 0;

int recordGrabError(Display*, XErrorEvent* error)
{
    g_grabError = error->error_code;
    return 0;
}

// The keysym of a named key; NoSymbol for keys outside the table.
KeySym namedKeySym(int key)
{
    switch (key) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return XK_Return;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    return NoSymbol;
}

unsigned int modifierMask(Qt::KeyboardModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

// The key code and the extra modifiers that type the key; false when the
// key is outside what the check knows or the layout has no key for it.
bool keyCodeFor(Display* display, int key, KeyCode* code, unsigned int* extraMask)
{
    *extraMask = 0;
    const bool ownCode = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)
                         || key == Qt::Key_Space;
    KeySym symbol = NoSymbol;
    if (ownCode) {
        // Letters grab their unshifted key, as a virtual key does.
        symbol = (key >= Qt::Key_A && key <= Qt::Key_Z) ? KeySym(key - Qt::Key_A + XK_a) : KeySym(key);
    } else if (key >= 33 && key <= 126) {
        symbol = KeySym(key);
    } else {
        symbol = namedKeySym(key);
    }
    if (symbol == NoSymbol)
        return false;
    *code = XKeysymToKeycode(display, symbol);
    if (*code == 0)
        return false;
    // A printable character on the shifted level of its key needs Shift.
    if (!ownCode && key >= 33 && key <= 126 && XkbKeycodeToKeysym(display, *code, 0, 0) != symbol
        && XkbKeycodeToKeysym(display, *code, 0, 1) == symbol)
        *extraMask |= ShiftMask;
    return true;
}

} // namespace

bool isKeyCombinationGrabbed(QKeyCombination combination)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    KeyCode code = 0;
    unsigned int extraMask = 0;
    bool grabbed = false;
    if (keyCodeFor(display, int(combination.key()), &code, &extraMask)) {
        const unsigned int mask = modifierMask(combination.keyboardModifiers()) | extraMask;
        const Window root = DefaultRootWindow(display);
        XSync(display, False);
        g_grabError = 0;
        XErrorHandler previous = XSetErrorHandler(recordGrabError);
        XGrabKey(display, code, mask, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        const bool refused = g_grabError != 0;
        grabbed = g_grabError == BadAccess;
        if (!refused)
            XUngrabKey(display, code, mask, root);
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return grabbed;
}

} // namespace orv::app
