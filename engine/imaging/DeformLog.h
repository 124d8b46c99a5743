#pragma once

#include <QLoggingCategory>

// Refused inputs and fallbacks of the image deformations; the engine log
// picks them up from Qt's message log.
Q_DECLARE_LOGGING_CATEGORY(lcOrvDeform)
