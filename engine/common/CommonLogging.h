#pragma once

#include <QLoggingCategory>

// Log lines of the engine's common helpers (files, images, GPU, records).
Q_DECLARE_LOGGING_CATEGORY(lcOrvCommon)
