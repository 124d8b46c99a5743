#include "CommonLogging.h"

Q_LOGGING_CATEGORY(lcOrvCommon, "orv.common")
