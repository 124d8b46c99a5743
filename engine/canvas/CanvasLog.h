#pragma once

#include <QLoggingCategory>

// Log lines of the GPU canvas: failed transfers and refused sizes.
Q_DECLARE_LOGGING_CATEGORY(lcOrvCanvas)
