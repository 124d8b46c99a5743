#pragma once

// Sanitizer builds only: Mesa unloads its software driver when the display
// closes, before the leak check at exit runs, and what the driver's globals
// held then looks leaked with stacks nobody can read. Kept loaded, it is
// reachable and not reported.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
inline void keepGlDriverLoadedForLeakCheck()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#else
inline void keepGlDriverLoadedForLeakCheck() {}
#endif
