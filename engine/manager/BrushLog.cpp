#include "BrushLog.h"

Q_LOGGING_CATEGORY(lcOrvBrush, "orv.brush")
