#pragma once

#include <QByteArray>

namespace orv::platform {

// GLIBC_TUNABLES as the process should run with it, from the value it was
// started with: glibc's allocator backing its large blocks with huge pages.
// Empty when the value already says how (the user's choice stands).
QByteArray largePageTunables(const QByteArray& current);

// Starts the program again, same arguments and process, with the tunables
// above where the kernel gives huge pages only when asked. Each layer's
// texture and the loaders' blocks are fresh memory from the system, and
// with 4 KiB pages the kernel's faults cost more than the copying into
// them; glibc reads the setting only at start. Returns when no restart was
// due or it could not be done. Call first thing in main.
void restartWithLargePages(char** argv);

} // namespace orv::platform
