#pragma once

#include <QLoggingCategory>

// Log lines of PSD import and export.
Q_DECLARE_LOGGING_CATEGORY(lcOrvPsd)
