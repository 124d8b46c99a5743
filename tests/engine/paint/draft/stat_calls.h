#pragma once

// The stat calls the process makes through the C library (QFileInfo's
// among them) on paths below a folder, counted by path: a test sees how
// often a step asks the file system about the same file.

#include <QString>

#include <map>

namespace stat_calls {

// Counts from now on the calls on paths that start with prefix; an empty
// prefix stops the counting.
void watch(const QString& prefix);
// The calls counted since watch, by path.
std::map<QString, int> counts();

} // namespace stat_calls
