#pragma once

#include <QLoggingCategory>

// The layer tree's log category, "orv.layers".
Q_DECLARE_LOGGING_CATEGORY(lcOrvLayers)
