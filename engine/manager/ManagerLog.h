#pragma once

#include <QLoggingCategory>

// Log lines of the undo history: dropped steps, undo data reads and writes.
Q_DECLARE_LOGGING_CATEGORY(lcOrvUndo)
