// The host's background, paper, layer-mask and thumbnail slots, and the
// paper change with its undo.
#include "OrvPaintView.h"

#include "ActionRecorders.h"
#include "BackgroundPaper.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView_undoStep.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"

namespace {

// No paper and the plain background (index 0) are one state.
bool isPlain(const BackgroundPaper* paper) { return !paper || paper->index() <= 0; }

bool samePaper(const BackgroundPaper* a, const BackgroundPaper* b)
{
    if (isPlain(a) || isPlain(b))
        return isPlain(a) == isPlain(b);
    return isSameBackgroundPaper(a, b);
}

} // namespace

bool OrvPaintView::getBgVisible() { return readyFor("getBgVisible") && !backgroundHidden(); }

void OrvPaintView::setBgVisible(bool visible)
{
    if (!readyFor("setBgVisible"))
        return;
    queueEvent([this, visible] {
        const Envelope e = envelope();
        changeBgVisible(e.key, e.userId, e.frameId, !visible, true, false, true);
    }, QStringLiteral("OrvPaintView::setBgVisible"), true);
}

unsigned int OrvPaintView::getBgColor() { return readyFor("getBgColor") ? backgroundColor() : 0u; }

void OrvPaintView::setBgColor(unsigned int color, bool submit)
{
    if (!readyFor("setBgColor"))
        return;
    queueEvent([this, color, submit] {
        if (color == backgroundColor() && !submit)
            return;
        // A drag is previewed by each call and recorded once, by the
        // confirming call, from the colour it started with.
        if (!bgColorEditing) {
            bgColorStart = int(backgroundColor());
            bgColorEditing = true;
        }
        const Envelope e = envelope();
        changeBgColor(e.key, e.userId, e.frameId, bgColorStart, int(color), submit, false);
        if (submit) {
            bgColorEditing = false;
            bgColorStart = int(color);
        }
    }, QStringLiteral("OrvPaintView::setBgColor"), submit);
}

void OrvPaintView::addLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("addLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::addLayerMask(e.key, true, id, e.userId, e.frameId, 0, true, true);
    });
}

void OrvPaintView::deleteLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("deleteLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::deleteLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::setLayerMaskOpened(IOrvLayerOrGroup* item, bool opened)
{
    postMaskJob(QStringLiteral("setLayerMaskOpened"), item, [this, opened](const QString& id, const Envelope& e) {
        OrvGLView::setLayerMaskOpened(e.key, e.userId, e.frameId, id, !opened, 0, true);
    });
}

void OrvPaintView::clearLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("clearLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::clearLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::reverseLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("reverseLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::reverseLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::applyLayerMaskToLayer(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("applyLayerMaskToLayer"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::applyLayerMaskToLayer(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::getLayerThumbImage(IOrvLayerOrGroup* item, bool mask,
                                      std::function<void(IOrvLayerOrGroup*, const QImage&, bool)> callback)
{
    if (!readyFor("getLayerThumbImage"))
        return;
    queueEvent([this, item, mask, callback] {
        LayerOrGroupItem* live = liveItem(item);
        if (!live)
            return;
        const QImage image = getLayerThumbnail(live, mask || live->isGroup());
        postEvent([callback, item, image, mask] { callback(item, image, mask); });
    }, QStringLiteral("OrvPaintView::getLayerThumbImage"), false);
}

// --- Background paper ---

const BackgroundPaper* OrvGLView::currentBgPaper() const
{
    const DraftEntity* draft = context ? context->draft : nullptr;
    return draft ? draft->bgPaper.get() : nullptr;
}

void OrvGLView::changeBgPaper(int key, int userId, int frameId, const BackgroundPaper* before,
                              const BackgroundPaper* paper, bool record, bool counted)
{
    DraftEntity* draft = context ? context->draft : nullptr;
    if (!draft) {
        OrvLog("OrvGLView::changeBgPaper", __LINE__, QStringLiteral("changeBgPaper fail no draft"));
        return;
    }
    if (!samePaper(currentBgPaper(), paper)) {
        draft->setBgPaper(isPlain(paper) ? nullptr : paper);
        if (openDraftData && openDraftData != &draft->autoDrawData) {
            if (isPlain(paper))
                openDraftData->clear_bgpaperdata();
            else
                backgroundPaperToData(paper, openDraftData->mutable_bgpaperdata());
        }
        const DraftSettings::Paper shown = DraftSettings::Paper::of(currentBgPaper());
        if (draftSettings) {
            draftSettings->bgPaper = shown;
        } else if (PaintParams* params = context->params) {
            params->setPaperValues(shown.alpha, shown.light, shown.shadow, shown.deposition);
            params->setPaperSettings(shown.scale, shown.depositionOn, shown.type, shown.kind);
            params->setPaperTextures(shown.texturePath1, shown.texturePath2);
        }
        renderCanvas(nullptr, -1);
    }
    if (record && !samePaper(before, paper)) {
        if (ActionRecorders* r = recorders())
            r->addChangeBgPaperAction(key, userId, frameId, isPlain(before) ? nullptr : before,
                                      isPlain(paper) ? nullptr : paper, counted);
        markModified();
    }
}

void OrvPaintView::getBgPaper(std::function<void(BackGroundParams*)> callback)
{
    if (!readyFor("getBgPaper"))
        return;
    queueEvent([this, callback] {
        BackgroundPaper* paper = backgroundPaperWithValues(currentBgPaper());
        postEvent([callback, paper] { callback(paper); });
    }, QStringLiteral("OrvPaintView::getBgPaper"), true);
}

void OrvPaintView::setBgPaper(BackGroundParams* paper)
{
    if (!readyFor("setBgPaper"))
        return;
    queueEvent([this, paper] {
        // The host hands one of the shared presets; it stays alive.
        auto* chosen = static_cast<BackgroundPaper*>(paper);
        if (!bgPaperEditing) {
            const BackgroundPaper* current = currentBgPaper();
            bgPaperStart = current ? *current : *backgroundPaperByIndex(0);
            bgPaperEditing = true;
        }
        const Envelope e = envelope();
        changeBgPaper(e.key, e.userId, e.frameId, &bgPaperStart, chosen, false, true);
    }, QStringLiteral("OrvPaintView::setBgPaper"), true);
}

void OrvPaintView::endBgPaper(bool submit)
{
    if (!readyFor("endBgPaper"))
        return;
    queueEvent([this, submit] {
        if (!bgPaperEditing)
            return;
        const Envelope e = envelope();
        if (submit) {
            const BackgroundPaper* current = currentBgPaper();
            BackgroundPaper* chosen = backgroundPaperByIndex(current ? current->index() : 0);
            changeBgPaper(e.key, e.userId, e.frameId, &bgPaperStart, chosen, true, true);
        } else {
            const BackgroundPaper* current = currentBgPaper();
            const BackgroundPaper now = current ? *current : BackgroundPaper();
            changeBgPaper(e.key, e.userId, e.frameId, &now, &bgPaperStart, false, true);
        }
        bgPaperEditing = false;
    }, QStringLiteral("OrvPaintView::endBgPaper"), true);
}

// --- Undo and redo of the draft's paper and reference layer ---

namespace orv::undo_step {

namespace {

BackgroundPaper* paperOfAction(const BgPaperAction& a)
{
    BgPaperData record;
    record.set_index(a.index());
    record.set_alphapercent(a.alphapercent());
    record.set_lightpercent(a.lightpercent());
    record.set_shadowpercent(a.shadowpercent());
    record.set_depositionpercent(a.depositionpercent());
    record.set_scalepercent(a.scalepercent());
    record.set_papertype(a.papertype());
    return backgroundPaperFromData(record);
}

const char* referNotice(const ChangeReferLayerAction& r, bool undo)
{
    const bool opened = r.oldreferlayerid().empty() && !r.newreferlayerid().empty();
    const bool closed = !r.oldreferlayerid().empty() && r.newreferlayerid().empty();
    if (opened)
        return undo ? QT_TRANSLATE_NOOP("OrvTexts", "撤销打开参考") : QT_TRANSLATE_NOOP("OrvTexts", "恢复打开参考");
    if (closed)
        return undo ? QT_TRANSLATE_NOOP("OrvTexts", "撤销关闭参考") : QT_TRANSLATE_NOOP("OrvTexts", "恢复关闭参考");
    return undo ? QT_TRANSLATE_NOOP("OrvTexts", "撤销修改参考") : QT_TRANSLATE_NOOP("OrvTexts", "恢复修改参考");
}

} // namespace

bool dispatchViewSettingEdits(Step& s, const google::protobuf::Any& edit)
{
    if (handleEdit<ChangeBgPaperAction>(s, edit, [](Step& step, const ChangeBgPaperAction& r) {
            BackgroundPaper* paper = paperOfAction(step.isUndo ? r.oldpaper() : r.newpaper());
            step.view.changeBgPaper(step.key, step.userId, step.frameId, nullptr, paper, false, false);
            step.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销设置背景纹理"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置背景纹理"));
        }))
        return true;
    return handleEdit<ChangeReferLayerAction>(s, edit, [](Step& step, const ChangeReferLayerAction& r) {
        const std::string& id = step.isUndo ? r.oldreferlayerid() : r.newreferlayerid();
        step.view.setReferLayerId(QString::fromStdString(id), !step.flags.replaying);
        const char* text = referNotice(r, step.isUndo);
        step.view.showUndoRedoNotice(step.key, QString::fromUtf8(text), step.flags.replaying);
    });
}

} // namespace orv::undo_step
