#pragma once

#include <QLoggingCategory>

// Log lines of the engine's process-wide services.
Q_DECLARE_LOGGING_CATEGORY(lcOrvEngine)
