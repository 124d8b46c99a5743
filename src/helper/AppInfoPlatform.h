#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The few machine services AppInfo needs beyond the engine's machine facts,
// under their Windows names. AppInfoPlatform_linux.cpp answers them here.
namespace orv::app {

// GlobalMemoryStatusEx: physical memory and what can still be committed
// (the page file), in bytes.
struct AppInfoMemoryStatus {
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
    quint64 availPageFile = 0;
};

bool globalMemoryStatusEx(AppInfoMemoryStatus* out);
// The process's working set in bytes; 0 when unknown.
quint64 processWorkingSet();
// The "Channel" value of the program's machine-wide key; fallback when it is
// missing.
QString readChannelValue(const QString& fallback);
// TerminateProcess on the current process: no clean-up, no destructors.
[[noreturn]] void terminateCurrentProcess(int exitCode);

// What AppInfo's memory check reads; tests put in figures and a clock.
struct AppInfoProbes {
    std::function<bool(AppInfoMemoryStatus*)> memoryStatus;
    std::function<quint64()> workingSet;
    // Monotonic milliseconds.
    std::function<qint64()> clockMs;

    static AppInfoProbes system();
};

} // namespace orv::app
