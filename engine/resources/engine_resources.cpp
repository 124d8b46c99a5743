#include "resources/engine_resources.h"

#include <QtGlobal>

#ifdef ORV_HAS_LARGE_BUNDLE
static void initLargeBundle()
{
    Q_INIT_RESOURCE(orveng_large);
}
#endif

namespace orv::resources {

void registerLargeBundle()
{
#ifdef ORV_HAS_LARGE_BUNDLE
    initLargeBundle();
#endif
}

} // namespace orv::resources
