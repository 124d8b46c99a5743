#pragma once

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "component/DraftModel.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

// Receives the cloud draft manager's events while it is registered there
// (addOnDraftEventListener). Owns none of the objects it is handed.
class SimpleDraftEventListener : public QObject {
    Q_OBJECT
public:
    explicit SimpleDraftEventListener(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // newState: 0 idle, 1 syncing, 2 success, 3 error.
    void cloudDraftStateChange(const QString& draftId, int newState);
    void saveSuccess(const QString& draftId, orv::app::CloudDraft* cloudDraft, orv::app::DraftModel* newLocalDraft,
                     orv::app::CloudDraft* syncCloudDraft);
    void saveError(const QString& draftId, int code, const QString& error);
    void loadSuccess(const QString& draftId);
    void loadError(const QString& draftId, int code, const QString& error);
    void draftAndFolderListChanged(const QList<orv::app::CloudDraftFolder*>& cloud_draft_folders,
                                   const QList<orv::app::CloudDraft*>& cloud_draft);
    void cloudDraftConflict(const QList<orv::app::CloudDraft*>& cloudDraft,
                            const QList<orv::app::DraftModel*>& newLocalDraft);
    void cloudFoldersUpdate(const QList<orv::app::CloudDraftFolder*>& cloudDraftFolders);
    void cloudDraftsDelete(const QList<orv::app::CloudDraft*>& cloudDrafts);
    void cloudDraftFoldersDelete(const QList<orv::app::CloudDraftFolder*>& cloudDraftFolders);
    void cloudDraftsUpdate(const QList<orv::app::CloudDraft*>& cloudDrafts);
    void deleteLocalDraft(const QString& localDraftId);
};

} // namespace orv::app
