#include "SchemaLog.h"

Q_LOGGING_CATEGORY(lcOrvRecords, "orv.records")
