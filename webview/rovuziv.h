// What the main program calls once at start-up, before it registers its own
// QML types. On failure it shows rovuziv_last_error() and stops.
#pragma once

#include "orvwebview_global.h"

// The program binds both by name from the plug-in it loads, through these
// types, which also declare them here.
using RovuzivInitializeFn = bool();
using RovuzivLastErrorFn = const char*();

extern "C" {
// Extracts, checks, loads and starts the web runtime and registers module
// "ROvuZiv" 1.0. GUI thread only. True on success or when already done.
ORV_WEBVIEW_EXPORT RovuzivInitializeFn rovuziv_initialize;
// The last error as UTF-8; "" (never null) when there is none.
ORV_WEBVIEW_EXPORT RovuzivLastErrorFn rovuziv_last_error;
}
