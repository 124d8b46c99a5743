// Assist (dual) and stroke brushes: attaching copies into the main record,
// handing them out as borrowed brush objects, and exchanging main and assist.
#include "BrushWraper.h"

#include "BrushLog.h"
#include "BrushRules.h"
#include "BrushToolSlots.h"

#include "BrushModel.pb.h"

namespace {

BrushWraper* asWraper(IOrvBrush* brush)
{
    // BrushWraper is the only implementation of the interface.
    return static_cast<BrushWraper*>(brush);
}

BrushWraper* ifPointing(BrushWraper* wrapper)
{
    return wrapper && wrapper->brush ? wrapper : nullptr;
}

} // namespace

void BrushWraper::refreshAssistWraper()
{
    Brush* record = brush && brush->has_dualbrush() ? brush->mutable_dualbrush() : nullptr;
    if (assistWraper)
        assistWraper->brush = record;
    else if (record)
        assistWraper = wrap(record, true);
    if (!assistWraper)
        return;
    assistWraper->ownerWraper = this;
    if (assistWraper->assistWraper) {
        if (assistWraper->subWrapersOwned_)
            delete assistWraper->assistWraper;
        assistWraper->assistWraper = nullptr;
    }
    assistWraper->borrowed = true;
}

void BrushWraper::refreshStrokeWraper()
{
    Brush* record = brush && brush->has_strokebrush() ? brush->mutable_strokebrush() : nullptr;
    if (strokeWraper)
        strokeWraper->brush = record;
    else if (record)
        strokeWraper = wrap(record, true);
    if (strokeWraper)
        strokeWraper->borrowed = true;
}

BrushWraper* BrushWraper::getAssistBrush()
{
    refreshAssistWraper();
    return ifPointing(assistWraper);
}

BrushWraper* BrushWraper::getStrokeBrush()
{
    refreshStrokeWraper();
    return ifPointing(strokeWraper);
}

BrushWraper* BrushWraper::setAssistBrush(IOrvBrush* other)
{
    return setAssistBrush(asWraper(other), true);
}

BrushWraper* BrushWraper::setStrokeBrush(IOrvBrush* other)
{
    return setStrokeBrush(asWraper(other), true);
}

BrushWraper* BrushWraper::setAssistBrush(BrushWraper* other, bool save)
{
    if (other == this)
        return getAssistBrush();
    // A null `other` always goes on to detach (and save), even without a
    // wrapper: only a real brush can be "the current assist".
    if (other && other == assistWraper)
        return assistWraper;
    if (other && (ownerWraper || !other->brush))
        return nullptr;
    if (!brush)
        return nullptr;
    if (other) {
        auto* copy = new Brush(*other->brush);
        copy->set_usedualbrush(false);
        copy->clear_dualbrush();
        copy->set_pkgid(brush->pkgid());
        copy->set_isassistbrush(true);
        copy->set_buildin(false);
        copy->set_mixcolopen(false);
        copy->set_brutexpingpu(false);
        copy->set_width(scaledWidth(*brush, *copy, brushType));
        brush->set_usedualbrush(true);
        brush->set_dualbrushid(copy->id());
        brush->set_allocated_dualbrush(copy);
        refreshAssistWraper();
    } else if (brush->has_dualbrush()) {
        brush->set_usedualbrush(false);
        brush->clear_dualbrushid();
        brush->clear_dualbrush();
        refreshAssistWraper();
    }
    if (save)
        onParamsChanged(QString());
    return ifPointing(assistWraper);
}

BrushWraper* BrushWraper::setStrokeBrush(BrushWraper* other, bool save)
{
    if (!other || !other->brush || !brush)
        return strokeWraper;
    auto* copy = new Brush(*other->brush);
    // The id names the brush the stroke copy was made from, as dualBrushId
    // does for the assist.
    brush->set_strokebrushid(copy->id());
    brush->set_allocated_strokebrush(copy);
    refreshStrokeWraper();
    if (save)
        onParamsChanged(QString());
    return strokeWraper;
}

bool BrushWraper::swapMainAndAssistBrush()
{
    if (!brush || !brush->has_dualbrush() || !assistWraper)
        return false;
    if (brush->buildin()) {
        showBrushToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内置笔刷不能交换主笔刷和辅助笔刷")));
        return false;
    }
    const std::string mainId = brush->id();
    const std::string assistId = brush->dualbrush().id();

    Brush next(brush->dualbrush());
    auto* formerMain = new Brush(*brush);
    formerMain->set_id(assistId);
    formerMain->set_usedualbrush(false);
    formerMain->set_isassistbrush(true);
    formerMain->clear_dualbrush();
    formerMain->clear_dualbrushid();
    formerMain->set_buildin(false);
    // The stroke brush stays with the main brush object, like its colours:
    // its wrapper keeps pointing into this object's record.
    formerMain->clear_strokebrush();
    formerMain->clear_strokebrushid();

    next.set_id(mainId);
    next.set_usedualbrush(true);
    next.set_isassistbrush(false);
    next.set_dualbrushid(assistId);
    next.set_color(brush->color());
    next.set_hollowcolor(brush->hollowcolor());
    next.set_strokebrushid(brush->strokebrushid());
    if (brush->has_strokebrush())
        next.set_allocated_strokebrush(brush->release_strokebrush());
    else
        next.clear_strokebrush();
    next.set_allocated_dualbrush(formerMain);

    // The record object stays the same, so pointers to it held by the
    // canvas code stay valid; the old content leaves with `next`.
    brush->Swap(&next);
    refreshAssistWraper();
    refreshStrokeWraper();

    ensureDiff();
    orv::schema::fillAllSlots(*brush, *diff);
    onParamsChanged(QString());
    return true;
}
