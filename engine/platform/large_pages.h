#pragma once

namespace orv::platform {

// Starts the program again, same arguments and process, with GLIBC_TUNABLES
// asking glibc's allocator to back its large blocks with huge pages, where
// the kernel gives them only when asked and the start did not already say
// how (the user's choice stands). Each layer's
// texture and the loaders' blocks are fresh memory from the system, and
// with 4 KiB pages the kernel's faults cost more than the copying into
// them; glibc reads the setting only at start. Returns when no restart was
// due or it could not be done. Call first thing in main.
void restartWithLargePages(char** argv);

} // namespace orv::platform
