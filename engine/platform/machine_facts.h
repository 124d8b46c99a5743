#pragma once

#include <QString>
#include <QtGlobal>

namespace orv::platform {

// Physical memory in bytes (GlobalMemoryStatusEx).
struct MemoryStatus {
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
};

// Processor times since boot in one common unit (GetSystemTimes); kernel
// includes idle, as on Windows.
struct SystemTimes {
    quint64 idle = 0;
    quint64 kernel = 0;
    quint64 user = 0;
};

// Free and total bytes of the volume holding a path (GetDiskFreeSpaceExW).
struct DiskSpace {
    quint64 freeToCaller = 0;
    quint64 totalFree = 0;
    quint64 total = 0;
};

// Largest memory figures over all display adapters, in bytes (DXGI).
struct AdapterMemory {
    quint64 maxDedicatedVideoMemory = 0;
    quint64 maxSharedSystemMemory = 0;
};

// The monitor nearest to the desktop (GetMonitorInfoW, EnumDisplaySettingsW,
// GetDpiForSystem).
struct MonitorFacts {
    int rectWidth = 0;
    int rectHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int systemDpi = 96;
};

// Facts about the machine the engine runs on. One instance serves the whole
// process; tests install a fake with setMachineFacts().
class MachineFacts {
public:
    virtual ~MachineFacts() = default;

    virtual bool globalMemoryStatus(MemoryStatus* out) const = 0;
    virtual bool systemTimes(SystemTimes* out) const = 0;
    virtual bool diskFreeSpace(const QString& path, DiskSpace* out) const = 0;
    // "CurrentBuildNumber" of the Windows version key; 0 when unknown.
    virtual int windowsBuildNumber() const = 0;
    // "ProcessorNameString" of the first processor; empty when unknown.
    virtual QString processorName() const = 0;
    virtual AdapterMemory adapterMemory() const = 0;
    virtual bool monitorFacts(MonitorFacts* out) const = 0;
};

// The facts in force: the installed fake, else the machine's own.
MachineFacts& machineFacts();
// Installs facts for the process (tests); nullptr restores the machine's own.
// The caller keeps ownership.
void setMachineFacts(MachineFacts* facts);

// Dedicated video memory that a GL driver reported (NVX memory info), in
// bytes; the Linux facts use it when no other source knows the adapter.
void noteGLDedicatedVideoMemory(quint64 bytes);

} // namespace orv::platform
