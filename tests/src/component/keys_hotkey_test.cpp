// Whether another X client holds a key combination: this test is that
// other client, grabbing on the root window of the test display.
#include "component/GlobalKeyListener.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

TEST(GlobalShortcut, ACombinationAnotherClientGrabbedIsOccupiedUntilItLetsGo)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr) << "no X display";
    const Window root = DefaultRootWindow(other);
    const KeyCode a = XKeysymToKeycode(other, XK_a);
    ASSERT_NE(a, 0);

    orv::app::GlobalKeyListener listener;
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QStringLiteral("Ctrl+Shift+A")));

    XGrabKey(other, a, ControlMask | ShiftMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_TRUE(listener.isGlobalShortcutOccupied(QStringLiteral("Ctrl+Shift+A")));
    // Only that combination: another modifier set is free.
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QStringLiteral("Ctrl+A")));
    // Two combinations, or a key the check does not know, are never occupied.
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QStringLiteral("Ctrl+Shift+A, Ctrl+L")));
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QStringLiteral("Media Play")));
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QString()));

    XUngrabKey(other, a, ControlMask | ShiftMask, root);
    XSync(other, False);
    EXPECT_FALSE(listener.isGlobalShortcutOccupied(QStringLiteral("Ctrl+Shift+A")));
    XCloseDisplay(other);
}

} // namespace
