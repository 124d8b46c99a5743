#pragma once

#include <QLoggingCategory>

// Refused input and unusable settings of the stroke code; the engine log
// picks them up from Qt's message log.
Q_DECLARE_LOGGING_CATEGORY(lcOrvRender)
