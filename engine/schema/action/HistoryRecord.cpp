#include "HistoryRecord.h"

#include "ContainedPath.h"

#include <cmath>
#include <limits>

namespace orv::action {

namespace {


void rectToProto(const EntryRect& r, AFRect* out)
{
    out->set_left(truncToInt32(r.left));
    out->set_top(truncToInt32(r.top));
    out->set_right(truncToInt32(r.right));
    out->set_bottom(truncToInt32(r.bottom));
}

EntryRect rectFromProto(const AFRect& r)
{
    return {float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
}

void rectListToProto(const std::vector<EntryRect>& rects,
                     google::protobuf::RepeatedPtrField<AFRect>* out)
{
    for (const EntryRect& r : rects)
        rectToProto(r, out->Add());
}

std::vector<EntryRect> rectListFromProto(const google::protobuf::RepeatedPtrField<AFRect>& rects)
{
    std::vector<EntryRect> out;
    out.reserve(size_t(rects.size()));
    for (const AFRect& r : rects)
        out.push_back(rectFromProto(r));
    return out;
}

bool checkStoredValues(const ActionFragmentProto& record, QString* error)
{
    const auto countOk = [](int32_t n) { return n >= 0 && n <= kMaxDataFilesPerEntry; };
    if (!countOk(record.predatacount()) || !countOk(record.afterdatacount())) {
        *error = QStringLiteral("entry %1 names %2 and %3 data files")
                     .arg(record.number()).arg(record.predatacount()).arg(record.afterdatacount());
        return false;
    }
    if (record.cachesize() < 0) {
        *error = QStringLiteral("entry %1 has cache size %2").arg(record.number()).arg(record.cachesize());
        return false;
    }
    const QString photo = QString::fromStdString(record.photofilename());
    if (!photo.isEmpty() && !isContainedRelativePath(photo)) {
        *error = QStringLiteral("entry %1 names photo file \"%2\" outside its folder")
                     .arg(record.number()).arg(photo);
        return false;
    }
    return true;
}

} // namespace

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

void toProto(const HistoryEntry& entry, ActionFragmentProto* out)
{
    if (entry.hasAction())
        *out->mutable_action() = entry.action;
    for (const HistoryEntry& sub : entry.subEntries)
        toProto(sub, out->add_subactionfragments());
    out->set_isdelayaction(entry.isDelayAction);
    if (!entry.rect.isEmpty())
        rectToProto(entry.rect, out->mutable_rect());
    if (!entry.preBoundRect.isEmpty())
        rectToProto(entry.preBoundRect, out->mutable_preboundrect());
    if (!entry.afterBoundRect.isEmpty())
        rectToProto(entry.afterBoundRect, out->mutable_afterboundrect());
    rectListToProto(entry.preBoundRectList, out->mutable_preboundrectlist());
    rectListToProto(entry.afterBoundRectList, out->mutable_afterboundrectlist());
    out->set_number(entry.number);
    if (!entry.photoFileName.isEmpty())
        out->set_photofilename(entry.photoFileName.toStdString());
    out->set_predatacount(entry.preDataCount);
    out->set_afterdatacount(entry.afterDataCount);
    out->set_hasdelete(entry.hasDelete);
    out->set_redoundotype(entry.redoUndoType);
    out->set_transfernumber(entry.transferNumber);
    out->set_cachesize(entry.cacheSize);
    out->set_oldnumber(entry.oldNumber);
}

bool fromProto(const ActionFragmentProto& record, HistoryEntry* out, QString* error)
{
    if (!checkStoredValues(record, error))
        return false;
    HistoryEntry entry;
    entry.action = record.action();
    entry.subEntries.resize(size_t(record.subactionfragments_size()));
    for (int i = 0; i < record.subactionfragments_size(); ++i) {
        if (!fromProto(record.subactionfragments(i), &entry.subEntries[size_t(i)], error))
            return false;
    }
    entry.isDelayAction = record.isdelayaction();
    if (record.has_rect())
        entry.rect = rectFromProto(record.rect());
    if (record.has_preboundrect())
        entry.preBoundRect = rectFromProto(record.preboundrect());
    if (record.has_afterboundrect())
        entry.afterBoundRect = rectFromProto(record.afterboundrect());
    entry.preBoundRectList = rectListFromProto(record.preboundrectlist());
    entry.afterBoundRectList = rectListFromProto(record.afterboundrectlist());
    entry.number = record.number();
    entry.photoFileName = QString::fromStdString(record.photofilename());
    entry.preDataCount = record.predatacount();
    entry.afterDataCount = record.afterdatacount();
    entry.hasDelete = record.hasdelete();
    entry.redoUndoType = record.redoundotype();
    entry.transferNumber = record.transfernumber();
    entry.cacheSize = record.cachesize();
    entry.oldNumber = record.oldnumber();
    *out = std::move(entry);
    return true;
}

void saveForReopen(const CanvasHistory* history, ActionFragmentProtoUndoRedo4Reopen* out)
{
    if (!history)
        return;
    out->set_actionindex(history->actionIndex);
    for (const HistoryEntry& e : history->undoList)
        toProto(e, out->add_canundoactions());
    for (const HistoryEntry& e : history->redoList)
        toProto(e, out->add_undoactions());
    for (const HistoryEntry& e : history->notUndoList)
        toProto(e, out->add_notcanundoactions());
}

} // namespace orv::action
