#include "DeformLog.h"

Q_LOGGING_CATEGORY(lcOrvDeform, "orv.deform")
