#include "platform/engine_keys.h"

namespace orv::platform {

QByteArray EngineKeys::resourcePassPhrase()
{
    return QByteArrayLiteral(ORV_RESOURCE_PASS_PHRASE);
}

QByteArray EngineKeys::crashReportPassPhrase()
{
    return QByteArrayLiteral(ORV_CRASH_REPORT_PASS_PHRASE);
}

} // namespace orv::platform
