#pragma once

#include <QLoggingCategory>

// Log lines of colour management: profiles that cannot be opened, the display
// surface profile ("[ColorSurface]") and the CMYK lookup-image cache.
Q_DECLARE_LOGGING_CATEGORY(lcOrvColor)
