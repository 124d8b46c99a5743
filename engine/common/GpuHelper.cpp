#include "GpuHelper.h"

#include "CommonLogging.h"
#include "platform/machine_facts.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_maxDedicatedVideo{0};
std::atomic<uint64_t> g_maxSharedSystem{0};

void raiseTo(std::atomic<uint64_t>& kept, uint64_t value)
{
    uint64_t current = kept.load();
    while (value > current && !kept.compare_exchange_weak(current, value)) {
    }
}
} // namespace

namespace GpuHelper {

void calcGpu()
{
    // The machine facts answer for every adapter at once: the largest
    // dedicated figure a driver reports and the share of system memory
    // that adapters may map.
    const orv::platform::AdapterMemory memory = orv::platform::machineFacts().adapterMemory();
    qCInfo(lcOrvCommon) << "gpu" << "DedicatedVideoMemory" << memory.maxDedicatedVideoMemory;
    qCInfo(lcOrvCommon) << "gpu" << "SharedSystemMemory" << memory.maxSharedSystemMemory;
    raiseTo(g_maxDedicatedVideo, memory.maxDedicatedVideoMemory);
    raiseTo(g_maxSharedSystem, memory.maxSharedSystemMemory);
}

uint64_t maxDedicatedVideoMemory()
{
    if (g_maxDedicatedVideo.load() == 0)
        calcGpu();
    return g_maxDedicatedVideo.load();
}

uint64_t maxSharedSystemMemory()
{
    if (g_maxSharedSystem.load() == 0)
        calcGpu();
    return g_maxSharedSystem.load();
}

} // namespace GpuHelper
