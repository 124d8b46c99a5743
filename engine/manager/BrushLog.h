#pragma once

#include <QLoggingCategory>

// Log lines of the brush library: start-up, records that do not parse,
// background saves, thumbnails.
Q_DECLARE_LOGGING_CATEGORY(lcOrvBrush)
