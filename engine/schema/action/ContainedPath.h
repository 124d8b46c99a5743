#pragma once

#include <QString>

namespace orv::action {

// True for a relative file path that stays inside the folder it is joined
// to: not empty, not absolute (no leading separator, no drive letter), and
// without "." or ".." segments. Both "/" and "\" count as separators, since
// records may come from drafts written on other systems.
bool isContainedRelativePath(const QString& path);

} // namespace orv::action
