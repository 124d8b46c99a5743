#pragma once

#include <QLoggingCategory>

// Log lines of the canvas view.
Q_DECLARE_LOGGING_CATEGORY(lcOrvView)
