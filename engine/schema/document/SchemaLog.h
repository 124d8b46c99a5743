#pragma once

// Log category of the record helpers; they report through the Qt message log.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrvRecords)
