#pragma once

#include <QLoggingCategory>

// Build failures, upload failures and GL errors of the GPU programs and
// textures go here at info level; the engine log picks them up from Qt's
// message log.
Q_DECLARE_LOGGING_CATEGORY(lcOrvShader)
