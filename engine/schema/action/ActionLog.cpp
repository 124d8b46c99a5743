#include "ActionLog.h"

Q_LOGGING_CATEGORY(lcOrvAction, "orv.action")
