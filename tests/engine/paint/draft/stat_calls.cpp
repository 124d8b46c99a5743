// The C library's stat functions, stood in for by the test binary so that
// they count their paths before doing what the library's do.
#include "stat_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <string_view>

namespace {

std::mutex g_mutex;
std::string g_prefix;
std::map<std::string, int> g_counts;

void note(const char* path)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_prefix.empty() && std::string_view(path).substr(0, g_prefix.size()) == g_prefix)
        ++g_counts[path];
}

template <typename F>
F library(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace stat_calls {

void watch(const QString& prefix)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_prefix = prefix.toStdString();
    g_counts.clear();
}

std::map<QString, int> counts()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::map<QString, int> out;
    for (const auto& [path, n] : g_counts)
        out[QString::fromStdString(path)] = n;
    return out;
}

} // namespace stat_calls

extern "C" {

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) noexcept
{
    static const auto real = library<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    note(path);
    return real(dirfd, path, flags, mask, buffer);
}

int stat(const char* path, struct stat* buffer) noexcept
{
    static const auto real = library<int (*)(const char*, struct stat*)>("stat");
    note(path);
    return real(path, buffer);
}

int stat64(const char* path, struct stat64* buffer) noexcept
{
    static const auto real = library<int (*)(const char*, struct stat64*)>("stat64");
    note(path);
    return real(path, buffer);
}

int lstat64(const char* path, struct stat64* buffer) noexcept
{
    static const auto real = library<int (*)(const char*, struct stat64*)>("lstat64");
    note(path);
    return real(path, buffer);
}

} // extern "C"
