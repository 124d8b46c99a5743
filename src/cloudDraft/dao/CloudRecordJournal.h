#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orv::app {

// Which cloud draft and folder records were written (or deleted) when, on
// one sequence for the process. Work that reads the records, waits (for the
// server, for a worker) and then acts on what it read takes a mark first:
// the records changed since the mark are newer than what it holds, and it
// leaves them alone. The access objects note every write after it is
// committed, while they still hold their write turn, so a reader that holds
// the turn sees every note of what is in the database. Any thread.
class CloudRecordJournal {
public:
    enum Kind { Drafts, Folders };

    // The sequence now: a later write has a higher one.
    static quint64 mark();
    // The records of these ids (draft ids, folder ids) were just written.
    static void note(Kind kind, const QStringList& ids);
    // The ids written after the mark.
    static QSet<QString> changedSince(Kind kind, quint64 mark);
    // Whether the id was written after the mark.
    static bool writtenSince(Kind kind, const QString& id, quint64 mark);
};

} // namespace orv::app
