#pragma once

#include <cstdint>

// The largest memory figures over the machine's graphics adapters, measured
// once and kept for the process. The engine sizes canvas layer budgets and
// device reports from them.
namespace GpuHelper {

// Measures the adapters and raises the kept figures where they are larger.
void calcGpu();
// Bytes; measures first while the kept figure is still 0.
uint64_t maxDedicatedVideoMemory();
uint64_t maxSharedSystemMemory();

} // namespace GpuHelper
