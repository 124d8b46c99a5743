#pragma once

#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "component/DraftFolderModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace orv::app {

// One folder entry of the draft lists: a local folder, a cloud folder, or
// both. Local side first, cloud side as fallback; it owns neither.
class DraftFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString parentId READ getParentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(qint64 modifyTime READ getModifyTime WRITE setModifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime WRITE setRecycleTime NOTIFY recycleTimeChanged)
    Q_PROPERTY(QString id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(bool isFolder READ isFolder)
    Q_PROPERTY(int subCount READ getSubCount WRITE setSubCount NOTIFY subCountChanged)
    Q_PROPERTY(QString modelType READ modelType)
    Q_PROPERTY(QString firstImgPath READ getFirstImgPath NOTIFY firstImgPathChanged)
    Q_PROPERTY(QString secondImgPath READ getSecondImgPath NOTIFY secondImgPathChanged)
    Q_PROPERTY(QString thirdImgPath READ getThirdImgPath NOTIFY thirdImgPathChanged)
    Q_PROPERTY(int dataChanged READ getDataChanged WRITE setDataChanged NOTIFY dataChangedChanged)

public:
    explicit DraftFolder(QObject* parent = nullptr);
    DraftFolder(DraftFolderModel* localFolder, CloudDraftFolder* cloudFolder, QObject* parent = nullptr);

    QString getParentId() const;
    // Moves both sides, each when present.
    void setParentId(const QString& parentId);
    qint64 getModifyTime() const;
    void setModifyTime(qint64) { emit modifyTimeChanged(); }
    QString getName() const;
    // Renames the local folder only.
    void setName(const QString& name);
    qint64 getRecycleTime() const;
    void setRecycleTime(qint64) { emit recycleTimeChanged(); }
    QString getId() const;
    void setId(const QString&) { emit idChanged(); }
    bool isFolder() const { return true; }
    // Local sub-folders and drafts, plus the cloud ones without a local copy.
    int getSubCount() const;
    void setSubCount(int) { emit subCountChanged(); }
    QString modelType() const { return QStringLiteral("DraftFolder"); }
    QString getFirstImgPath() const { return imgPath(0); }
    QString getSecondImgPath() const { return imgPath(1); }
    QString getThirdImgPath() const { return imgPath(2); }
    int getDataChanged() const { return m_dataChanged; }
    void setDataChanged(int dataChanged);

public slots:
    void setDraftFolderModel(orv::app::DraftFolderModel* localDraftFolder);
    orv::app::DraftFolderModel* getDraftFolderModel() const { return m_localFolder.data(); }
    void setCloudDraftFolder(orv::app::CloudDraftFolder* cloudDraftFolder);
    orv::app::CloudDraftFolder* getCloudDraftFolder() const { return m_cloudFolder.data(); }
    QList<orv::app::DraftFolderModel*> getSubFolders() const;
    QList<orv::app::DraftModel*> getSubDrafts() const;
    // The first entries of this folder's merged draft list.
    QList<orv::app::Draft*> getSubDrafts2() const;

signals:
    void localDraftFolderChanged();
    void cloudDraftFolderChanged();
    void parentIdChanged();
    void modifyTimeChanged();
    void nameChanged();
    void recycleTimeChanged();
    void idChanged();
    void subCountChanged();
    void firstImgPathChanged();
    void secondImgPathChanged();
    void thirdImgPathChanged();
    void dataChangedChanged();

private:
    // The cover of the entry at that position of getSubDrafts2(), as an
    // address the screens can load.
    QString imgPath(int index) const;
    void emitImgPathsChanged();

    QPointer<DraftFolderModel> m_localFolder;
    QPointer<CloudDraftFolder> m_cloudFolder;
    int m_dataChanged = 0;
};

} // namespace orv::app
