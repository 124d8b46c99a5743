// What the layer operations share: the recorders, the draft's dirty mark and
// the layer limit's refusal.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "PaintContext.h"
#include "PaintParams.h"

std::atomic<int32_t> OrvGLView::maxLayerCount{15000};

ActionRecorders* OrvGLView::recorders()
{
    ActionManager* manager = context ? context->actionManager : nullptr;
    if (!manager) {
        m_recorders.reset();
        m_recordersOf = nullptr;
        return nullptr;
    }
    if (!m_recorders || m_recordersOf != manager) {
        PaintContext* ctx = context;
        m_recorders = std::make_shared<ActionRecorders>(
            *manager, [ctx] { return ctx && ctx->params ? int32_t(ctx->params->canvasKey) : 0; });
        m_recordersOf = manager;
    }
    return m_recorders.get();
}

void OrvGLView::markModified()
{
    modified = true;
    const int64_t now = saveNowMs();
    // The first edit of this view starts the auto-save intervals from now.
    if (lastModifiedAt.exchange(now) == 0) {
        lastProtoSaveAt.exchange(now - 1);
        lastLayerSaveAttemptAt.exchange(now - 1);
    }
    if (onModified)
        onModified();
}

void OrvGLView::collectVisibleLayerInfo(int frameId)
{
    if (visibleLayerInfoCollector)
        visibleLayerInfoCollector(frameId);
}

bool OrvGLView::isReplayDraft() const { return draftKind == 3 || draftKind == 4; }

void OrvGLView::showLayerLimitRefusal()
{
    if (!frameEditInProgress)
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能再添加图层了")));
    else if (!quietFrameEdit)
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "添加帧失败，可用图层数不足")));
}
