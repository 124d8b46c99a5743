#pragma once

#include "platform/machine_facts.h"

// Facts the tests choose; installed for the lifetime of the object.
class FakeMachineFacts : public orv::platform::MachineFacts {
public:
    FakeMachineFacts() { orv::platform::setMachineFacts(this); }
    ~FakeMachineFacts() override { orv::platform::setMachineFacts(nullptr); }

    bool memoryOk = true;
    orv::platform::MemoryStatus memory{8ULL << 30, 3ULL << 30};
    bool timesOk = true;
    orv::platform::SystemTimes times;
    int build = 0;
    orv::platform::AdapterMemory adapter;

    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override
    {
        if (memoryOk)
            *out = memory;
        return memoryOk;
    }
    bool systemTimes(orv::platform::SystemTimes* out) const override
    {
        if (timesOk)
            *out = times;
        return timesOk;
    }
    bool diskFreeSpace(const QString&, orv::platform::DiskSpace* out) const override
    {
        *out = {1ULL << 30, 3ULL << 29, 10ULL << 30};
        return true;
    }
    int windowsBuildNumber() const override { return build; }
    QString processorName() const override { return QStringLiteral("  Test CPU @ 3GHz  "); }
    orv::platform::AdapterMemory adapterMemory() const override { return adapter; }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override
    {
        *out = {1280, 720, 2560, 1440, 144};
        return true;
    }
};
