#include "platform/machine_facts.h"

#include <atomic>

namespace orv::platform {

MachineFacts& nativeMachineFacts();

namespace {
std::atomic<MachineFacts*> g_installed{nullptr};
} // namespace

MachineFacts& machineFacts()
{
    MachineFacts* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : nativeMachineFacts();
}

void setMachineFacts(MachineFacts* facts)
{
    g_installed.store(facts, std::memory_order_release);
}

} // namespace orv::platform
