#include "RenderLog.h"

Q_LOGGING_CATEGORY(lcOrvRender, "orv.render")
