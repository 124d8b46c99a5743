#include "cloudDraft/dao/CloudRecordJournal.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <deque>

namespace orv::app {

namespace {

// The recent writes are kept in order as well, so that the usual question
// (what changed in the last moments) does not walk every id ever written.
constexpr qsizetype kCrjRecentIds = 65536;

struct CrjWrite {
    quint64 sequence = 0;
    QStringList ids;
};

struct CrjKind {
    // id -> the sequence of its last write.
    QHash<QString, quint64> written;
    std::deque<CrjWrite> recent;
    qsizetype recentIds = 0;
    // Writes up to this sequence have left the recent ones.
    quint64 forgotten = 0;
};

struct CrjState {
    QMutex mutex;
    quint64 sequence = 0;
    CrjKind kinds[2];
};

CrjState& crjState()
{
    static CrjState state;
    return state;
}

} // namespace

quint64 CloudRecordJournal::mark()
{
    CrjState& state = crjState();
    QMutexLocker locker(&state.mutex);
    return state.sequence;
}

void CloudRecordJournal::note(Kind kind, const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    CrjState& state = crjState();
    QMutexLocker locker(&state.mutex);
    const quint64 now = ++state.sequence;
    CrjKind& k = state.kinds[kind];
    for (const QString& id : ids)
        k.written.insert(id, now);
    k.recent.push_back(CrjWrite{now, ids});
    k.recentIds += ids.size();
    while (k.recentIds > kCrjRecentIds && k.recent.size() > 1) {
        k.recentIds -= k.recent.front().ids.size();
        k.forgotten = k.recent.front().sequence;
        k.recent.pop_front();
    }
}

QSet<QString> CloudRecordJournal::changedSince(Kind kind, quint64 mark)
{
    CrjState& state = crjState();
    QMutexLocker locker(&state.mutex);
    QSet<QString> ids;
    if (state.sequence <= mark)
        return ids;
    const CrjKind& k = state.kinds[kind];
    if (mark >= k.forgotten) {
        for (auto it = k.recent.crbegin(); it != k.recent.crend() && it->sequence > mark; ++it)
            for (const QString& id : it->ids)
                ids.insert(id);
        return ids;
    }
    for (auto it = k.written.cbegin(); it != k.written.cend(); ++it)
        if (it.value() > mark)
            ids.insert(it.key());
    return ids;
}

bool CloudRecordJournal::writtenSince(Kind kind, const QString& id, quint64 mark)
{
    CrjState& state = crjState();
    QMutexLocker locker(&state.mutex);
    return state.sequence > mark && state.kinds[kind].written.value(id, 0) > mark;
}

} // namespace orv::app
