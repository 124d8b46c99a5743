#pragma once
// The fake web runtime's own export, which the tests bind by name from the
// loaded module through this type.
#include "livicore.h"

using FakeRuntimeCallsFn = const char*();

extern "C" {
// The names of the calls so far, one a line; valid until the next call.
LIVICORE_API FakeRuntimeCallsFn fake_runtime_calls;
}
