#pragma once

#include <QLoggingCategory>

// Log lines of the Photoshop brush file import.
Q_DECLARE_LOGGING_CATEGORY(lcOrvPsBrush)
