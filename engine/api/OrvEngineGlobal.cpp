#include "OrvEngineGlobal.h"

namespace orv {
const char* engineBuildVersion() { return ORV_VERSION_STRING; }
}
