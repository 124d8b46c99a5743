#pragma once

#include <cstdint>
#include <string>

// Thread identity as the engine sees it: the operating system's thread id and
// a free-form description. The names follow the Windows calls the engine was
// designed around; each platform has its own implementation file.
namespace orv::platform {

// The operating system's id of the calling thread.
uint32_t GetCurrentThreadId();

// Describes the calling thread. The full text stays readable through
// GetThreadDescription(); the system-visible name may be shortened.
void SetThreadDescription(const std::wstring& description);

// The full description last given to the calling thread, empty if none.
std::wstring GetThreadDescription();

// The name the operating system shows for the calling thread (debuggers, top).
std::string systemThreadName();

// Runs the calling thread only on processor time that threads of normal
// priority leave over: for work done ahead in case it is wanted, which must
// not slow what the painter is doing. Threads it starts inherit it.
void lowerThreadPriority();

// Widens a narrow name byte by byte, as the worker threads name themselves.
std::wstring widenBytes(const std::string& name);

} // namespace orv::platform
