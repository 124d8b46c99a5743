#include "HistoryRestore.h"

#include "ActionLog.h"
#include "ComposeHead.h"
#include "DrawModel.pb.h"
#include "HistoryRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>

namespace orv::action {

namespace {

using StoredList = google::protobuf::RepeatedPtrField<ActionFragmentProto>;

bool usableCacheDir(const QString& dir)
{
    return !dir.isEmpty() && QDir::isAbsolutePath(dir) && QDir(dir).canonicalPath() != QDir::rootPath();
}

void removeCacheDir(const QString& dir)
{
    if (!usableCacheDir(dir)) {
        qCWarning(lcOrvAction) << "undo cache folder not removed, not a usable path:" << dir;
        return;
    }
    if (QFileInfo::exists(dir) && !QDir(dir).removeRecursively())
        qCWarning(lcOrvAction) << "undo cache folder not fully removed:" << dir;
}

// Data file names of the folder, grouped by the number before the first ".".
QHash<int, QStringList> dataFileGroups(const QString& dir)
{
    QHash<int, QStringList> groups;
    const QStringList names =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // A name that does not start with a number belongs to no entry; an
        // entry's unset former number (0) must not protect it.
        bool isNumber = false;
        const int number = name.section(u'.', 0, 0).toInt(&isNumber);
        groups[isNumber ? number : -1].append(name);
    }
    return groups;
}

int64_t folderBytes(const QString& dir)
{
    int64_t total = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// What the walk over the stored lists has gathered so far.
struct RestoreWalk {
    QHash<int, QStringList> fileGroups;
    int64_t cacheBytes = 0;
    int32_t highestNumber = 0;
    QString error;

    bool account(const HistoryEntry& e)
    {
        fileGroups.remove(e.number);
        fileGroups.remove(e.oldNumber);
        highestNumber = std::max({highestNumber, e.number, e.oldNumber});
        if (e.cacheSize > std::numeric_limits<int64_t>::max() - cacheBytes) {
            error = QStringLiteral("cache sizes overflow at entry %1").arg(e.number);
            return false;
        }
        cacheBytes += e.cacheSize;
        return true;
    }
};

// One stored step list, newest entry first: a visible entry that heads a
// composed edit hides the entries right before it in the list, one per
// counted member. Grouping by place in the list, not by number, keeps
// members together when numbers of entries on other lists fall between them.
bool restoreStepList(const StoredList& stored, std::deque<HistoryEntry>* list,
                     CanvasHistory* history, RestoreWalk* walk)
{
    int32_t membersLeft = 0;
    int32_t headNumber = 0;
    for (int i = stored.size() - 1; i >= 0; --i) {
        HistoryEntry e;
        if (!fromProto(stored.Get(i), &e, &walk->error))
            return false;
        if (membersLeft > 0) {
            if (e.number >= headNumber) {
                walk->error = QStringLiteral("member %1 of composed edit %2 is not older than its head")
                                  .arg(e.number).arg(headNumber);
                return false;
            }
            e.hidden = true;
            --membersLeft;
        } else {
            membersLeft = getComposeCount(e.action);
            headNumber = e.number;
            ++history->visibleCount;
        }
        if (!walk->account(e))
            return false;
        list->push_front(std::move(e));
    }
    return true;
}

bool restoreOtherList(const StoredList& stored, std::deque<HistoryEntry>* list, RestoreWalk* walk)
{
    for (const ActionFragmentProto& record : stored) {
        HistoryEntry e;
        if (!fromProto(record, &e, &walk->error) || !walk->account(e))
            return false;
        list->push_back(std::move(e));
    }
    return true;
}

void deleteUnnamedFiles(const QString& dir, const QHash<int, QStringList>& groups)
{
    QDir folder(dir);
    for (const QStringList& names : groups) {
        for (const QString& name : names) {
            if (!name.trimmed().isEmpty() && !folder.remove(name))
                qCWarning(lcOrvAction) << "undo data file not removed:" << name;
        }
    }
}

RestoreResult fallBack(const RestoreParams& params, const QString& reason)
{
    qCWarning(lcOrvAction).noquote() << "stored undo history dropped:" << reason;
    if (params.history)
        params.history->clearLists();
    DrawData* draft = params.draft;
    for (const google::protobuf::Any& edit : draft->redoundoactions())
        *draft->add_allactions() = edit;
    draft->clear_redoundoactions();
    removeCacheDir(params.undoCacheDir);
    RestoreResult result;
    result.outcome = RestoreResult::Outcome::FellBack;
    result.reason = reason;
    return result;
}

} // namespace

RestoreResult restoreForReopen(const RestoreParams& params)
{
    Q_ASSERT(params.draft);
    if (!params.draft->has_afundoredo4reopen()) {
        if (params.history)
            params.history->clearLists();
        removeCacheDir(params.undoCacheDir);
        return {};
    }
    if (!params.history)
        return fallBack(params, QStringLiteral("the canvas has no history lists"));
    if (!usableCacheDir(params.undoCacheDir))
        return fallBack(params, QStringLiteral("undo cache folder \"%1\" is not usable").arg(params.undoCacheDir));

    const ActionFragmentProtoUndoRedo4Reopen& stored = params.draft->afundoredo4reopen();
    CanvasHistory* history = params.history;
    history->clearLists();
    history->actionIndex = stored.actionindex();

    RestoreWalk walk;
    walk.fileGroups = dataFileGroups(params.undoCacheDir);
    if (!restoreStepList(stored.canundoactions(), &history->undoList, history, &walk)
        || !restoreStepList(stored.undoactions(), &history->redoList, history, &walk)
        || !restoreOtherList(stored.notcanundoactions(), &history->notUndoList, &walk))
        return fallBack(params, walk.error);

    deleteUnnamedFiles(params.undoCacheDir, walk.fileGroups);
    const int64_t onDisk = folderBytes(params.undoCacheDir);
    if (onDisk != walk.cacheBytes)
        return fallBack(params, QStringLiteral("undo cache holds %1 bytes, entries name %2")
                                    .arg(onDisk).arg(walk.cacheBytes));

    // New entries must not take the number, and so the data files, of a kept one.
    history->actionIndex = std::max(history->actionIndex, walk.highestNumber);
    RestoreResult result;
    result.outcome = RestoreResult::Outcome::Restored;
    result.cacheBytes = walk.cacheBytes;
    result.canUndo = !history->undoList.empty();
    result.canRedo = !history->redoList.empty();
    return result;
}

} // namespace orv::action
