#pragma once

#include <QString>

namespace orv::app {

// Files the program makes from now on are readable by their owner only
// (0600, folders 0700): settings, drafts, the database, logs and secrets
// all hold the user's data. Called once at start, before any file is made.
void restrictNewFilesToOwner();

// Makes an existing file owner-only (0600), or a folder (0700); false when
// the mode could not be set. A missing path is left alone (true).
bool makeOwnerOnly(const QString& path);

} // namespace orv::app
