#include "cloudDraft/common/Params.h"

namespace orv::app {

Params* Params::instance()
{
    // Never freed: transfer threads may still read the names at exit.
    static Params* params = new Params();
    return params;
}

} // namespace orv::app
