#pragma once

#include <QLoggingCategory>

// Log lines of the edit record helpers: refused records and history restores.
Q_DECLARE_LOGGING_CATEGORY(lcOrvAction)
