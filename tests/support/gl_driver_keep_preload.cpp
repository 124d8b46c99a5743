// Preloaded into every process of a leak-checked test run, children
// included: Mesa's GL driver stays mapped until the process ends. Mesa
// closes its driver as the last display goes, before the leak check runs;
// the check then finds what the driver keeps under no module name at all,
// and no suppression can name it. Kept mapped, those stacks end in the
// driver's own file, which tests/lsan.supp lists. Every other library
// closes as it would.
//
// Built without the sanitizers: it also goes into the processes of the
// tools the tests start (Xvfb, Python, ffmpeg), which carry no sanitizer
// runtime.
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace {

bool isGlDriver(void* handle)
{
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return false;
    constexpr char kSuffix[] = "_dri.so";
    const size_t length = std::strlen(map->l_name);
    const size_t suffix = sizeof(kSuffix) - 1;
    return length >= suffix && std::strcmp(map->l_name + length - suffix, kSuffix) == 0;
}

} // namespace

extern "C" int dlclose(void* handle)
{
    if (isGlDriver(handle))
        return 0;
    using Close = int (*)(void*);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
