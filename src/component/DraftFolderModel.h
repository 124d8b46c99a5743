#pragma once

#include "component/DraftModel.h"

#include <OrvFolder.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orv::app {

// The cloud code's record of one cloud folder; the cloud draft records
// define it.
class CloudDraftFolder;

// What a local folder gives the cloud folder record it is turned into. The
// name stays unset when neither the engine nor the cloud side has one.
struct CloudDraftFolderValues {
    QString id;
    QString parentId;
    std::optional<QString> name;
    qint64 createTime = 0;
    qint64 modifyTime = 0;
    int userId = 0;
    bool isShow = false;
};

// The screens' face of one engine draft folder, read through on every call
// and never owning the folder. Unbound, it answers neutral values.
class DraftFolderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY NameChanged)
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(bool isFolder READ isFolder CONSTANT)
    Q_PROPERTY(int subCount READ getSubCount CONSTANT)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime CONSTANT)
    Q_PROPERTY(QString parentId READ getParentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(qint64 modifyTime READ getModifyTime WRITE setModifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString modelType READ modelType CONSTANT)

public:
    // Builds the cloud record from the values; the cloud draft records
    // install it. Unset, toCloudDraftFolder answers null.
    using CloudFolderMaker = std::function<CloudDraftFolder*(const CloudDraftFolderValues&)>;

    explicit DraftFolderModel(QObject* parent = nullptr);

    Q_INVOKABLE bool isFolder() const { return true; }
    Q_INVOKABLE QString getId() const;
    Q_INVOKABLE QString getName() const;
    // The engine refuses an empty name; the signal goes out all the same.
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void setIntervalFolder(OrvFolder* folder) { m_folder = folder; }
    Q_INVOKABLE OrvFolder* getInternalFolder() const { return m_folder; }
    Q_INVOKABLE int getSubCount() const;
    // New models, children of the program's draft manager on its thread,
    // in the engine's order. The caller may delete them sooner.
    Q_INVOKABLE QList<orv::app::DraftFolderModel*> getSubFolders() const;
    Q_INVOKABLE QList<orv::app::DraftModel*> getSubDrafts() const;
    Q_INVOKABLE qint64 getRecycleTime() const;

    QString modelType() const { return QStringLiteral("DraftFolderModel"); }

    // These read the engine; the stored values only trigger a re-read.
    QString getParentId() const;
    qint64 getModifyTime() const;
    int getUserId() const;
    void setParentId(const QString& id);
    void setModifyTime(qint64 time);
    void setUserId(int userId);

    // The cloud side of the folder; nothing of the program sets it yet.
    qint64 getCreateTime() const { return m_createTime; }
    QString getStorageId() const { return m_storageId; }
    qint64 getCloudRecycleTime() const { return m_cloudRecycleTime; }
    QString getRecycleId() const { return m_recycleId; }
    bool isShow() const { return m_show; }

    // The values of the cloud record this folder becomes, times of the
    // call filled in; logs one line.
    CloudDraftFolderValues cloudDraftFolderValues() const;
    // A new record without a parent, owned by the caller; null while no
    // maker is installed.
    CloudDraftFolder* toCloudDraftFolder() const;

    static CloudFolderMaker& cloudFolderMaker();
    // The signed-in user's id, -1 when nobody is signed in. Reads the
    // user session unless replaced.
    static std::function<int()>& signedInUserId();
    // The session rule: -1 signed out, else the record's "id" truncated.
    static int userIdOfSession(bool isLogin, const QJsonObject& user);

signals:
    void NameChanged();
    void parentIdChanged();
    void modifyTimeChanged();
    void userIdChanged();

private:
    OrvFolder* m_folder = nullptr;
    QString m_parentId;
    qint64 m_modifyTime = 0;
    int m_userId = 0;

    QString m_cloudParentId;
    QString m_cloudName;
    qint64 m_createTime = 0;
    qint64 m_cloudModifyTime = 0;
    int m_cloudUserId = 0;
    QString m_storageId;
    qint64 m_cloudRecycleTime = 0;
    QString m_recycleId;
    bool m_show = false;
};

} // namespace orv::app
