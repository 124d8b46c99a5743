// What the main program calls once at start-up, before it registers its own
// QML types. On failure it shows rovuziv_last_error() and stops.
#pragma once

#include "orvwebview_global.h"

extern "C" {
// Extracts, checks, loads and starts the web runtime and registers module
// "ROvuZiv" 1.0. GUI thread only. True on success or when already done.
ORV_WEBVIEW_EXPORT bool rovuziv_initialize();
// The last error as UTF-8; "" (never null) when there is none.
ORV_WEBVIEW_EXPORT const char* rovuziv_last_error();
}
