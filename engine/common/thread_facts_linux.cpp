#include "thread_facts.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv::platform {
namespace {
// Linux keeps 15 bytes of a thread name; the full text lives here.
thread_local std::wstring t_description;
constexpr size_t kSystemNameMax = 15;

std::string narrowForSystem(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (out.size() == kSystemNameMax)
            break;
        out.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}
} // namespace

uint32_t GetCurrentThreadId()
{
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void SetThreadDescription(const std::wstring& description)
{
    t_description = description;
    pthread_setname_np(pthread_self(), narrowForSystem(description).c_str());
}

std::wstring GetThreadDescription()
{
    return t_description;
}

std::string systemThreadName()
{
    char name[kSystemNameMax + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

void lowerThreadPriority()
{
    // On Linux a nice value belongs to the thread, not the process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}

std::wstring widenBytes(const std::string& name)
{
    std::wstring out;
    out.reserve(name.size());
    for (unsigned char c : name)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

} // namespace orv::platform
