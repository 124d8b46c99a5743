#include "ReplayManager.h"

#include "OrvLog.h"

#include <google/protobuf/any.pb.h>

void ReplayManager::replayDraw(Any* action, bool retry)
{
    OrvLog(__FUNCTION__, __LINE__,
           QStringLiteral("replayDraw %1 retry=%2")
               .arg(action ? QString::fromStdString(action->type_url()) : QStringLiteral("null"))
               .arg(retry));
    scheduleNext();
}
