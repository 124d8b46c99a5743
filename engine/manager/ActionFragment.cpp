#include "ActionFragment.h"

#include "ActionFragment.pb.h"
#include "ComposeAction.pb.h"
#include "ContainedPath.h"
#include "HistoryRecord.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace {

std::atomic<ActionFragment::OwnerSource> g_ownerSource{nullptr};

void overwriteOrAppend(std::vector<OrvRect>& target, const std::vector<OrvRect>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i < target.size())
            target[i] = rects[i];
        else
            target.push_back(rects[i]);
    }
}

OrvRect rectOf(const orv::action::EntryRect& r) { return OrvRect(r.left, r.top, r.right, r.bottom); }

orv::action::EntryRect entryRectOf(const OrvRect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<orv::action::EntryRect> entryRectsOf(const std::vector<OrvRect>& rects)
{
    std::vector<orv::action::EntryRect> out;
    out.reserve(rects.size());
    for (const OrvRect& r : rects)
        out.push_back(entryRectOf(r));
    return out;
}

std::vector<OrvRect> rectsOf(const std::vector<orv::action::EntryRect>& rects)
{
    std::vector<OrvRect> out;
    out.reserve(rects.size());
    for (const orv::action::EntryRect& r : rects)
        out.push_back(rectOf(r));
    return out;
}

// The stored form goes through the history entry, which owns the record's
// layout and its checks of stored values.
orv::action::HistoryEntry entryOf(const ActionFragment& f)
{
    orv::action::HistoryEntry e;
    // fromProto gives an empty Any for a stored fragment without action;
    // storing it back as absent keeps the record as it was.
    if (f.action)
        e.action = *f.action;
    for (const ActionFragment* sub : f.subActionFragments)
        e.subEntries.push_back(entryOf(*sub));
    e.isDelayAction = f.isDelayAction;
    e.rect = entryRectOf(f.rect);
    e.preBoundRect = entryRectOf(f.preBoundRect);
    e.afterBoundRect = entryRectOf(f.afterBoundRect);
    e.preBoundRectList = entryRectsOf(f.preBoundRectList);
    e.afterBoundRectList = entryRectsOf(f.afterBoundRectList);
    e.number = f.number;
    e.photoFileName = f.photoFileName;
    e.preDataCount = f.preDataCount;
    e.afterDataCount = f.afterDataCount;
    e.hasDelete = f.hasDelete;
    e.redoUndoType = f.redoUndoType;
    e.transferNumber = f.transferNumber;
    e.cacheSize = f.cacheSize.load();
    e.oldNumber = f.oldNumber;
    return e;
}

void assignEntry(ActionFragment& f, const orv::action::HistoryEntry& e)
{
    f.action = std::make_unique<google::protobuf::Any>(e.action);
    for (const orv::action::HistoryEntry& stored : e.subEntries) {
        auto* sub = new ActionFragment(nullptr, 0, nullptr);
        assignEntry(*sub, stored);
        f.subActionFragments.push_back(sub);
    }
    f.isDelayAction = e.isDelayAction;
    if (!e.rect.isEmpty())
        f.rect = rectOf(e.rect);
    if (!e.preBoundRect.isEmpty())
        f.preBoundRect = rectOf(e.preBoundRect);
    if (!e.afterBoundRect.isEmpty())
        f.afterBoundRect = rectOf(e.afterBoundRect);
    const std::vector<OrvRect> pre = rectsOf(e.preBoundRectList);
    const std::vector<OrvRect> after = rectsOf(e.afterBoundRectList);
    f.preBoundRectList.insert(f.preBoundRectList.end(), pre.begin(), pre.end());
    f.afterBoundRectList.insert(f.afterBoundRectList.end(), after.begin(), after.end());
    f.number = e.number;
    f.oldNumber = e.oldNumber;
    if (!e.photoFileName.isEmpty())
        f.photoFileName = e.photoFileName;
    f.preDataCount = e.preDataCount;
    f.afterDataCount = e.afterDataCount;
    f.hasDelete = e.hasDelete;
    f.redoUndoType = e.redoUndoType;
    f.transferNumber = e.transferNumber;
    f.cacheSize.store(e.cacheSize);
}

} // namespace

ActionFragment::ActionFragment(const OrvRect* r, int32_t n, std::unique_ptr<google::protobuf::Any> a)
    : action(std::move(a))
    , number(n)
{
    if (r)
        rect = *r;
    const OwnerSource source = g_ownerSource.load();
    owner = source ? source() : nullptr;
    if (owner) {
        std::lock_guard<std::recursive_mutex> lock(owner->liveMutex);
        owner->liveActionFragments.insert(this);
    }
}

ActionFragment::~ActionFragment() = default;

void ActionFragment::setOwnerSource(OwnerSource source)
{
    g_ownerSource.store(source);
}

ActionFragment::OwnerSource ActionFragment::ownerSource()
{
    return g_ownerSource.load();
}

void ActionFragment::setAction(std::unique_ptr<google::protobuf::Any> newAction)
{
    action = std::move(newAction);
}

void ActionFragment::renumber(int32_t newNumber)
{
    // The data files keep the first number, however often the step is
    // filed again.
    if (oldNumber == 0)
        oldNumber = number;
    number = newNumber;
}

void ActionFragment::setPhotoFileNameIfEmpty(const QString& name)
{
    if (photoFileName.isEmpty())
        photoFileName = name;
}

void ActionFragment::setPreBoundRectList(const std::vector<OrvRect>& rects)
{
    overwriteOrAppend(preBoundRectList, rects);
}

void ActionFragment::setAfterBoundRectList(const std::vector<OrvRect>& rects)
{
    overwriteOrAppend(afterBoundRectList, rects);
}

void ActionFragment::setAfterBoundRectIfValid(const OrvRect& r)
{
    if (!r.isEmpty())
        afterBoundRect = r;
}

QString ActionFragment::getDataFileName() const
{
    return QStringLiteral("%1%2dat").arg(dataNumber()).arg(QLatin1Char('.'));
}

QStringList ActionFragment::genPreDataFileNames(int32_t count)
{
    preDataCount = count;
    return getPreDataFileNames();
}

QStringList ActionFragment::getPreDataFileNames() const
{
    QStringList names;
    for (int32_t i = 0; i < preDataCount; ++i)
        names << QStringLiteral("%1%2%3.dat").arg(dataNumber()).arg(QLatin1Char('.')).arg(i);
    return names;
}

QStringList ActionFragment::genAfterDataFileNames(int32_t count)
{
    afterDataCount = count;
    return getAfterDataFileNames();
}

QStringList ActionFragment::getAfterDataFileNames() const
{
    QStringList names;
    for (int32_t i = 0; i < afterDataCount; ++i)
        names << QStringLiteral("%1%2%3.0.dat").arg(dataNumber()).arg(QLatin1Char('.')).arg(i);
    return names;
}

QStringList ActionFragment::genPreDataFileNamesForItems(const std::vector<LayerOrGroupItem*>& items)
{
    int32_t planes = 0;
    for (LayerOrGroupItem* item : items) {
        if (!item || !item->isValid())
            continue;
        if (item->isLayer() && item->layer)
            planes += item->layerHasMask() ? 2 : 1;
        else if (item->isGroup() && item->getGroupMaskCanvas())
            planes += 1;
    }
    if (planes == 0)
        return {};
    return genPreDataFileNames(planes);
}

bool ActionFragment::visitAction(const std::function<bool(const google::protobuf::Any&)>& fn) const
{
    if (!fn)
        throw std::bad_function_call();
    static const google::protobuf::Any kEmpty;
    const google::protobuf::Any& packed = action ? *action : kEmpty;
    if (!packed.Is<PaintMsg>())
        return fn(packed);
    PaintMsg envelope;
    if (!packed.UnpackTo(&envelope))
        return fn(kEmpty);
    return fn(envelope.msg());
}

int32_t ActionFragment::getRealActionCount() const
{
    if (!action)
        return 0;
    int32_t count = 0;
    visitAction([&count](const google::protobuf::Any& packed) {
        Action head;
        if (packed.Is<Action>() && packed.UnpackTo(&head))
            count = head.realactioncount();
        return true;
    });
    return count;
}

void ActionFragment::toProto(ActionFragmentProto* out) const
{
    orv::action::toProto(entryOf(*this), out);
}

bool ActionFragment::fromProto(const ActionFragmentProto& record, QString* error)
{
    QString ignored;
    orv::action::HistoryEntry entry;
    if (!orv::action::fromProto(record, &entry, error ? error : &ignored))
        return false;
    assignEntry(*this, entry);
    return true;
}

orv::action::HistoryEntry ActionFragment::toEntry() const
{
    return entryOf(*this);
}

namespace {

void moveToLiveSet(ActionFragment* f, PaintContext* owner)
{
    for (ActionFragment* sub : f->subActionFragments)
        moveToLiveSet(sub, owner);
    if (!owner || f->owner == owner)
        return;
    if (f->owner) {
        std::lock_guard<std::recursive_mutex> lock(f->owner->liveMutex);
        f->owner->liveActionFragments.erase(f);
    }
    f->owner = owner;
    std::lock_guard<std::recursive_mutex> lock(owner->liveMutex);
    owner->liveActionFragments.insert(f);
}

} // namespace

ActionFragment* ActionFragment::fromEntry(const orv::action::HistoryEntry& entry, PaintContext* owner)
{
    auto* f = new ActionFragment(nullptr, 0, nullptr);
    assignEntry(*f, entry);
    f->hidden = entry.hidden;
    moveToLiveSet(f, owner);
    return f;
}

void ActionFragment::deleteAllOfContext(PaintContext* context)
{
    if (!context)
        return;
    std::set<ActionFragment*> live;
    {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        live.swap(context->liveActionFragments);
    }
    // Sub-fragments are members of the set themselves.
    for (ActionFragment* fragment : live)
        delete fragment;
}

int32_t parseActionNumber(const QString& fileName)
{
    if (fileName.isEmpty())
        return -1;
    const int dot = fileName.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int32_t n = (dot < 0 ? fileName : fileName.left(dot)).toInt(&ok);
    return ok ? n : -1;
}
