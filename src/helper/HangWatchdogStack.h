#pragma once

#include <QString>

namespace orv::app {

// The GUI thread's stack, read from another thread while the GUI thread is
// frozen: the GUI thread is interrupted with a real-time signal whose handler
// records the return addresses; the caller turns them into text.

// On the GUI thread: remembers it and installs the signal handler.
void prepareGuiStackCapture();

// Any other thread: the GUI thread's stack, one frame a line, most recent
// call first; empty when it was not captured within timeoutMs.
QString captureGuiStack(int timeoutMs);

} // namespace orv::app
