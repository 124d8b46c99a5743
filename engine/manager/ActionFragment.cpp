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

// Truncation toward zero that saturates instead of overflowing.
int32_t truncToInt32(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= float(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

void rectToProto(const OrvRect& r, AFRect* out)
{
    out->set_left(truncToInt32(r.left));
    out->set_top(truncToInt32(r.top));
    out->set_right(truncToInt32(r.right));
    out->set_bottom(truncToInt32(r.bottom));
}

OrvRect rectFromProto(const AFRect& r)
{
    return OrvRect(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
}

void overwriteOrAppend(std::vector<OrvRect>& target, const std::vector<OrvRect>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i < target.size())
            target[i] = rects[i];
        else
            target.push_back(rects[i]);
    }
}

bool checkStoredValues(const ActionFragmentProto& record, QString* error)
{
    const auto countOk = [](int32_t n) { return n >= 0 && n <= orv::action::kMaxDataFilesPerEntry; };
    if (!countOk(record.predatacount()) || !countOk(record.afterdatacount())) {
        *error = QStringLiteral("fragment %1 names %2 and %3 data files")
                     .arg(record.number()).arg(record.predatacount()).arg(record.afterdatacount());
        return false;
    }
    if (record.cachesize() < 0) {
        *error = QStringLiteral("fragment %1 has cache size %2").arg(record.number()).arg(record.cachesize());
        return false;
    }
    const QString photo = QString::fromStdString(record.photofilename());
    if (!photo.isEmpty() && !orv::action::isContainedRelativePath(photo)) {
        *error = QStringLiteral("fragment %1 names photo file \"%2\" outside its folder")
                     .arg(record.number()).arg(photo);
        return false;
    }
    for (const ActionFragmentProto& sub : record.subactionfragments()) {
        if (!checkStoredValues(sub, error))
            return false;
    }
    return true;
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

void ActionFragment::setAction(std::unique_ptr<google::protobuf::Any> newAction)
{
    action = std::move(newAction);
}

void ActionFragment::renumber(int32_t newNumber)
{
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
    return QStringLiteral("%1%2dat").arg(number).arg(QLatin1Char('.'));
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
        names << QStringLiteral("%1%2%3.dat").arg(number).arg(QLatin1Char('.')).arg(i);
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
        names << QStringLiteral("%1%2%3.0.dat").arg(number).arg(QLatin1Char('.')).arg(i);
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
    // fromProto gives an empty Any for a stored fragment without action;
    // storing it back as absent keeps the record as it was.
    if (action && (!action->type_url().empty() || !action->value().empty()))
        *out->mutable_action() = *action;
    for (const ActionFragment* sub : subActionFragments)
        sub->toProto(out->add_subactionfragments());
    out->set_isdelayaction(isDelayAction);
    if (!rect.isEmpty())
        rectToProto(rect, out->mutable_rect());
    if (!preBoundRect.isEmpty())
        rectToProto(preBoundRect, out->mutable_preboundrect());
    if (!afterBoundRect.isEmpty())
        rectToProto(afterBoundRect, out->mutable_afterboundrect());
    for (const OrvRect& r : preBoundRectList)
        rectToProto(r, out->add_preboundrectlist());
    for (const OrvRect& r : afterBoundRectList)
        rectToProto(r, out->add_afterboundrectlist());
    out->set_number(number);
    if (!photoFileName.isEmpty())
        out->set_photofilename(photoFileName.toStdString());
    out->set_predatacount(preDataCount);
    out->set_afterdatacount(afterDataCount);
    out->set_hasdelete(hasDelete);
    out->set_redoundotype(redoUndoType);
    out->set_transfernumber(transferNumber);
    out->set_cachesize(cacheSize.load());
    out->set_oldnumber(oldNumber);
}

bool ActionFragment::fromProto(const ActionFragmentProto& record, QString* error)
{
    QString ignored;
    if (!checkStoredValues(record, error ? error : &ignored))
        return false;
    action = std::make_unique<google::protobuf::Any>(record.action());
    for (const ActionFragmentProto& stored : record.subactionfragments()) {
        auto* sub = new ActionFragment(nullptr, 0, nullptr);
        sub->fromProto(stored, nullptr); // checked above with its parent
        subActionFragments.push_back(sub);
    }
    isDelayAction = record.isdelayaction();
    if (record.has_rect())
        rect = rectFromProto(record.rect());
    if (record.has_preboundrect())
        preBoundRect = rectFromProto(record.preboundrect());
    if (record.has_afterboundrect())
        afterBoundRect = rectFromProto(record.afterboundrect());
    for (const AFRect& r : record.preboundrectlist())
        preBoundRectList.push_back(rectFromProto(r));
    for (const AFRect& r : record.afterboundrectlist())
        afterBoundRectList.push_back(rectFromProto(r));
    number = record.number();
    oldNumber = record.oldnumber();
    if (!record.photofilename().empty())
        photoFileName = QString::fromStdString(record.photofilename());
    preDataCount = record.predatacount();
    afterDataCount = record.afterdatacount();
    hasDelete = record.hasdelete();
    redoUndoType = record.redoundotype();
    transferNumber = record.transfernumber();
    cacheSize.store(record.cachesize());
    return true;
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
