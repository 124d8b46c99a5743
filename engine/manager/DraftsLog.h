#pragma once

#include <QLoggingCategory>

// Log lines of draft storage: the engine database, drafts and their folders.
Q_DECLARE_LOGGING_CATEGORY(lcOrvDrafts)
