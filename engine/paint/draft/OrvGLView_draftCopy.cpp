// Keeping what the view shows as a new draft beside the open one, for a
// state that must not go over the open draft's files: the picture of a
// repair that stopped short, a replay cut short. The open draft's folder is
// never written; the copy starts as a copy of its files and takes the
// view's records and every canvas.
#include "OrvGLView.h"

#include "DraftEntity.h"
#include "DraftManager.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "SaveDraftLayersDataUtil.h"

namespace {
const char* const kCopyFailed = QT_TRANSLATE_NOOP("OrvTexts", "复制草稿数据失败，请稍后重试！");

// Points the open draft at the copy's folder and names for as long as it
// lives: every file, catalogue row and undo folder a save reaches by the
// draft's folder or id is then the copy's. Everything else of the draft
// (its records in memory, the view's state) is what the copy takes.
class CopyTarget {
public:
    CopyTarget(DraftEntity& draft, DraftEntity& copy) : m_draft(draft), m_copy(copy), m_folder(draft.folderPath)
    {
        m_info = draft.infoSnapshot();
        m_savedAt = draft.draftSavedAt.load();
        m_audioSavedAt = draft.audioSavedAt.load();
        const ExportDraftInfo own = copy.infoSnapshot();
        draft.editInfo([&own](ExportDraftInfo& info) {
            info.set_foldername(own.foldername());
            info.set_title(own.title());
            info.set_createtime(own.createtime());
            info.set_isexternal(own.isexternal());
            info.set_parentfolderid(own.parentfolderid());
            info.set_recycletime(own.recycletime());
            info.set_storageid(own.storageid());
        });
        draft.folderPath = copy.folderPath;
        draft.forgetCachedPaths();
    }
    // What the draft's info record became while it was the copy's.
    ExportDraftInfo written() const { return m_draft.infoSnapshot(); }
    // The open draft goes on as the copy it was written as; the copy's own
    // entity takes the draft that stays behind, as it was.
    void keep()
    {
        m_kept = true;
        DraftManager::getInstance()->assignIdentity(&m_copy, m_folder, m_info);
    }
    ~CopyTarget()
    {
        if (m_kept)
            return;
        m_draft.folderPath = m_folder;
        m_draft.forgetCachedPaths();
        m_draft.editInfo([this](ExportDraftInfo& info) { info = m_info; });
        // The open draft was not saved: its own files are as they were.
        m_draft.draftSavedAt.exchange(m_savedAt);
        m_draft.audioSavedAt.exchange(m_audioSavedAt);
    }
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

private:
    DraftEntity& m_draft;
    DraftEntity& m_copy;
    const QString m_folder;
    bool m_kept = false;
    ExportDraftInfo m_info;
    int64_t m_savedAt = 0;
    int64_t m_audioSavedAt = 0;
};
} // namespace

bool OrvGLView::refusesDraftWrite(const char* where) const
{
    if (!repairUnsaved.load() || writingCopy.load())
        return false;
    OrvLog(where, __LINE__, QStringLiteral("refused: the view holds an unfinished repair, the draft keeps its files"));
    return true;
}

DraftEntity* OrvGLView::saveViewAsNewDraft_called_by_iothread(const QString& name, const std::function<bool()>& alsoWrite,
                                                              bool goOnAsCopy)
{
    PaintContext* ctx = context;
    DraftEntity* draft = ctx ? ctx->draft : nullptr;
    if (!draft || !ctx->layersDataUtil)
        return nullptr;
    DraftManager* manager = DraftManager::getInstance();
    // The layer files the copy's save writes whatever is there are not
    // copied first. Unanswered, every file is copied as it is.
    QSet<QString> rewritten;
    ctx->runOnGLThreadAndWait([ctx, &rewritten] { rewritten = ctx->layersDataUtil->layerFilesWrittenWhenMarked(); },
                              QStringLiteral("saveViewAsNewDraft-rewritten"), true);
    DraftEntity* copy = manager->cloneDraft(draft, draft->getParentFolder(), name, rewritten);
    if (!copy) {
        ctx->errorMessage = QString::fromUtf8(kCopyFailed);
        return nullptr;
    }
    bool saved = false;
    ExportDraftInfo written;
    {
        // The copy's undo folder holds nothing of this history: the copy
        // keeps none for reopening.
        const bool keepHistory = keepUndoHistoryOnReopen;
        keepUndoHistoryOnReopen = false;
        CopyTarget target(*draft, *copy);
        writingCopy = true;
        // The copy's other layer files are the open draft's: every canvas
        // goes over them, whether it changed or not.
        const bool marked = ctx->runOnGLThreadAndWait(
            [ctx] { ctx->layersDataUtil->markEveryCanvasForSave(nullptr); }, QStringLiteral("saveViewAsNewDraft-mark"),
            true);
        saved = marked && saveDraft_called_by_iothread(false, true, false);
        if (saved && alsoWrite)
            saved = alsoWrite();
        written = target.written();
        writingCopy = false;
        keepUndoHistoryOnReopen = keepHistory;
        if (saved && goOnAsCopy)
            target.keep();
    }
    if (!saved) {
        const QString error = ctx->errorMessage;
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("the copy could not be written: %1").arg(error));
        manager->deleteFromDisk({}, {copy});
        ctx->errorMessage = error.isEmpty() ? QString::fromUtf8(kCopyFailed) : error;
        return nullptr;
    }
    if (goOnAsCopy) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("the view goes on as the new draft %1").arg(draft->getId()));
        return draft;
    }
    copy->editInfo([&written](ExportDraftInfo& info) { info = written; });
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("kept as a new draft %1").arg(copy->getId()));
    return copy;
}
