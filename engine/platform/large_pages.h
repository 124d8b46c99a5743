#pragma once

#include <QString>

namespace orv::platform {

// Starts the program again, same arguments and process, with GLIBC_TUNABLES
// asking glibc's allocator to back its large blocks with huge pages, where
// they pay (largePagesPayOff) and the start did not already say how (the
// user's choice stands). Each layer's texture and the loaders' blocks are
// fresh memory from the system, and with 4 KiB pages the kernel's faults
// cost more than the copying into them; glibc reads the setting only at
// start. Returns when no restart was due or it could not be done. Call
// first thing in main; sysRoot is where sysfs is.
void restartWithLargePages(char** argv, const char* sysRoot = "/sys");

// Whether asking for huge pages pays on the machine whose sysfs is at
// sysRoot: the kernel gives them only when asked ("always" gives them
// unasked, "never" not at all), and the machine is not a virtual one that
// hands its free memory back to its host. Such a guest gives each free
// block of huge-page size back within seconds, and taking one again costs
// the host's work for each small page in it: measured on one, a draft of
// ten 4096 x 4096 layers opened in 2.6 s in huge pages taken again and in
// 0.7 s in small pages, which come first from blocks the guest keeps; in
// huge pages still the guest's, 0.2 s. A draft opened after seconds of
// choosing meets the slow case.
bool largePagesPayOff(const QString& sysRoot = QStringLiteral("/sys"));

} // namespace orv::platform
