#pragma once

#include "OrvEngineGlobal.h"

#include <QLoggingCategory>

// Step-by-step traces of closing a draw screen (the view, its render nodes,
// its GL context and window), for chasing a teardown fault. Off by default;
// QT_LOGGING_RULES="orv.trace.close.info=true" turns them on.
ORV_ENGINE_EXPORT const QLoggingCategory& lcOrvCloseTrace();
