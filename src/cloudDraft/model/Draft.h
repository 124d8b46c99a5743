#pragma once

#include "cloudDraft/model/CloudDraft.h"
#include "component/DraftModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace orv::app {

// One entry of the draft lists: a local draft, a cloud draft, or both, paired
// by id. It answers from the local side first and falls back to the cloud
// side; it owns neither, and a side destroyed meanwhile counts as absent.
class Draft : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 lastUpdateTime READ getLastUpdateTime WRITE setLastUpdateTime NOTIFY lastUpdateTimeChanged)
    Q_PROPERTY(qint64 remoteDraftId READ getRemoteDraftId WRITE setRemoteDraftId NOTIFY remoteDraftIdChanged)
    Q_PROPERTY(QString id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString parentFolderId READ getParentFolderId WRITE setParentFolderId NOTIFY parentFolderIdChanged)
    Q_PROPERTY(bool isAutoSave READ getIsAutoSave WRITE setIsAutoSave NOTIFY isAutoSaveChanged)
    Q_PROPERTY(int coverHeight READ getCoverHeight WRITE setCoverHeight NOTIFY coverHeightChanged)
    Q_PROPERTY(int coverWidth READ getCoverWidth WRITE setCoverWidth NOTIFY coverWidthChanged)
    Q_PROPERTY(QString originTitle READ getOriginTitle WRITE setOriginTitle NOTIFY originTitleChanged)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(qint64 modifyTime READ getModifyTime WRITE setModifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime WRITE setRecycleTime NOTIFY recycleTimeChanged)
    Q_PROPERTY(QString coverPathNotMakeExists READ getCoverPathNotMakeExists WRITE setCoverPathNotMakeExists NOTIFY
                   coverPathNotMakeExistsChanged)
    Q_PROPERTY(QString folderName READ getFolderName WRITE setFolderName NOTIFY folderNameChanged)
    Q_PROPERTY(int ownerId READ getOwnerId WRITE setOwnerId NOTIFY ownerIdChanged)
    Q_PROPERTY(int state READ getState WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool isFolder READ isFolder CONSTANT)
    Q_PROPERTY(bool isAnimPro READ isAnimPro)
    Q_PROPERTY(qint64 time READ getTime)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString coverPath READ getCoverPath WRITE setCoverPath NOTIFY coverPathChanged)
    Q_PROPERTY(qint64 updateTime READ getUpdateTime NOTIFY updateTimeChanged)
    Q_PROPERTY(qint64 fileSize READ getFileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(orv::app::DraftModel* localDraft READ getLocalDraft WRITE setLocalDraft NOTIFY localDraftChanged)
    Q_PROPERTY(orv::app::CloudDraft* cloudDraft READ getCloudDraft WRITE setCloudDraft NOTIFY cloudDraftChanged)
    Q_PROPERTY(int dataChanged READ getDataChanged WRITE setDataChanged NOTIFY dataChangedChanged)

public:
    // Sync states of `state`.
    enum SyncState { Idle = 0, Syncing = 1, Success = 2, Error = 3 };

    explicit Draft(QObject* parent = nullptr);
    Draft(DraftModel* localDraft, CloudDraft* cloudDraft, QObject* parent = nullptr);

    qint64 getLastUpdateTime() const;
    qint64 getRemoteDraftId() const;
    QString getId() const;
    bool getIsAutoSave() const;
    int getCoverHeight() const;
    int getCoverWidth() const;
    QString getOriginTitle() const;
    qint64 getModifyTime() const;
    qint64 getRecycleTime() const;
    QString getCoverPathNotMakeExists() const;
    QString getFolderName() const;
    int getOwnerId() const;
    int getState() const { return m_state; }
    bool isFolder() const { return false; }
    bool isAnimPro() const;
    qint64 getTime() const;
    QString getName() const { return getTitle(); }
    qint64 getUpdateTime() const;
    qint64 getFileSize() const;
    bool isSelected() const { return m_selected; }
    int getDataChanged() const { return m_dataChanged; }

    // These store nothing: the value comes from the sides.
    void setLastUpdateTime(qint64) { emit lastUpdateTimeChanged(); }
    void setRemoteDraftId(qint64) { emit remoteDraftIdChanged(); }
    void setId(const QString&) { emit idChanged(); }
    void setIsAutoSave(bool) { emit isAutoSaveChanged(); }
    void setCoverHeight(int) { emit coverHeightChanged(); }
    void setCoverWidth(int) { emit coverWidthChanged(); }
    void setOriginTitle(const QString&) { emit originTitleChanged(); }
    void setModifyTime(qint64) { emit modifyTimeChanged(); }
    void setRecycleTime(qint64) { emit recycleTimeChanged(); }
    void setCoverPathNotMakeExists(const QString&) { emit coverPathNotMakeExistsChanged(); }
    void setFolderName(const QString&) { emit folderNameChanged(); }
    void setOwnerId(int) { emit ownerIdChanged(); }

    void setState(int state);
    // Renames the local draft only.
    void setName(const QString& name);
    void setSelected(bool selected);
    void setDataChanged(int dataChanged);

public slots:
    void setLocalDraft(orv::app::DraftModel* localDraft);
    orv::app::DraftModel* getLocalDraft() const { return m_localDraft.data(); }
    void setCloudDraft(orv::app::CloudDraft* cloudDraft);
    orv::app::CloudDraft* getCloudDraft() const { return m_cloudDraft.data(); }
    QString getLocalFolderPath(orv::app::Draft* draft) const;
    QString getParentFolderId() const;
    // Moves the cloud side only; the local draft stays where it is.
    void setParentFolderId(const QString& parentFolderId);
    QString getTitle() const;
    // Renames both sides, each when present.
    void setTitle(const QString& title);
    // The local draft's folder path as first found; it never changes after.
    QString getFolderPathNotMakeExist();
    // The cloud cover's address when the manager knows one, else the local
    // cover path.
    QString getCoverPath() const;
    void setCoverPath(const QString& newCoverPath);
    void clearLocalDraft();

signals:
    void localDraftChanged();
    void cloudDraftChanged();
    void lastUpdateTimeChanged();
    void remoteDraftIdChanged();
    void idChanged();
    void parentFolderIdChanged();
    void coverHeightChanged();
    void coverWidthChanged();
    void isAutoSaveChanged();
    void originTitleChanged();
    void titleChanged();
    void modifyTimeChanged();
    void recycleTimeChanged();
    void coverPathNotMakeExistsChanged();
    void folderNameChanged();
    void ownerIdChanged();
    void coverPathChanged();
    void nameChanged();
    void updateTimeChanged();
    void fileSizeChanged();
    void selectedChanged();
    void stateChanged();
    void dataChangedChanged();

private:
    QPointer<DraftModel> m_localDraft;
    QPointer<CloudDraft> m_cloudDraft;
    QString m_folderPath;
    bool m_selected = false;
    int m_state = Idle;
    int m_dataChanged = 0;
};

} // namespace orv::app
