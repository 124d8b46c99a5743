#include "component/DraftFolderModel.h"

#include "component/DraftModel.h"
#include "helper/UserHelper.h"
#include "manager/DraftStoreManager.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>
#include <limits>

namespace orv::app {

DraftFolderModel::DraftFolderModel(QObject* parent) : QObject(parent) {}

QString DraftFolderModel::getId() const
{
    return m_folder ? m_folder->id() : QString();
}

QString DraftFolderModel::getName() const
{
    return m_folder ? m_folder->name() : QString();
}

void DraftFolderModel::setName(const QString& name)
{
    if (!m_folder)
        return;
    m_folder->rename(name);
    emit NameChanged();
}

int DraftFolderModel::getSubCount() const
{
    if (!m_folder)
        return 0;
    return int(m_folder->subFolders().size() + m_folder->subDrafts().size());
}

QList<DraftFolderModel*> DraftFolderModel::getSubFolders() const
{
    QList<DraftFolderModel*> models;
    if (!m_folder)
        return models;
    DraftManager* manager = DraftManager::instance();
    for (OrvFolder* folder : m_folder->subFolders()) {
        auto* model = new DraftFolderModel();
        model->setIntervalFolder(folder);
        // Folder models made on a worker go to the GUI thread as well:
        // a parent on another thread cannot be given to them there.
        manager->adopt(model);
        models << model;
    }
    return models;
}

QList<DraftModel*> DraftFolderModel::getSubDrafts() const
{
    QList<DraftModel*> models;
    if (!m_folder)
        return models;
    DraftManager* manager = DraftManager::instance();
    for (OrvDraft* draft : m_folder->subDrafts()) {
        auto* model = new DraftModel();
        model->setIntervalDraft(draft);
        manager->adopt(model);
        models << model;
    }
    return models;
}

qint64 DraftFolderModel::getRecycleTime() const
{
    return m_folder ? m_folder->recycleTime() : 0;
}

QString DraftFolderModel::getParentId() const
{
    return m_folder ? m_folder->parentId() : QString();
}

qint64 DraftFolderModel::getModifyTime() const
{
    return m_folder ? m_folder->modifyTime() : 0;
}

int DraftFolderModel::getUserId() const
{
    return m_folder ? m_folder->userId() : 0;
}

void DraftFolderModel::setParentId(const QString& id)
{
    if (m_parentId == id)
        return;
    m_parentId = id;
    emit parentIdChanged();
}

void DraftFolderModel::setModifyTime(qint64 time)
{
    if (m_modifyTime == time)
        return;
    m_modifyTime = time;
    emit modifyTimeChanged();
}

void DraftFolderModel::setUserId(int userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    emit userIdChanged();
}

DraftFolderModel::CloudFolderMaker& DraftFolderModel::cloudFolderMaker()
{
    static CloudFolderMaker maker;
    return maker;
}

int DraftFolderModel::userIdOfSession(bool isLogin, const QJsonObject& user)
{
    if (!isLogin)
        return -1;
    const double id = user.value(QStringLiteral("id")).toDouble();
    // A value no int holds is no user id; it must not reach the cast.
    if (!std::isfinite(id) || id <= double(std::numeric_limits<int>::min()) - 1.0
        || id >= double(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return static_cast<int>(id);
}

std::function<int()>& DraftFolderModel::signedInUserId()
{
    static std::function<int()> source = [] {
        const UserHelper* session = UserHelper::instance();
        return userIdOfSession(session->isLogin(), session->user());
    };
    return source;
}

CloudDraftFolderValues DraftFolderModel::cloudDraftFolderValues() const
{
    CloudDraftFolderValues values;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_folder) {
        values.id = m_folder->id();
        values.parentId = m_folder->parentId();
        values.name = m_folder->name();
    } else {
        values.parentId = m_cloudParentId.isEmpty() ? m_parentId : m_cloudParentId;
        if (!m_cloudName.isEmpty())
            values.name = m_cloudName;
    }
    values.createTime = m_createTime != 0 ? m_createTime : now;
    values.modifyTime = m_cloudModifyTime != 0 ? m_cloudModifyTime : now;
    const std::function<int()>& userSource = signedInUserId();
    const int currentUserId = userSource ? userSource() : -1;
    values.userId = m_cloudUserId != 0 ? m_cloudUserId : currentUserId;
    values.isShow = m_show;
    qDebug().noquote() << "[CloudDraftFolderSync] converted local folder"
                       << "localId=" << values.id << "localParentId=" << values.parentId
                       << "modelUserId=" << m_cloudUserId << "currentUserId=" << currentUserId
                       << "savedUserId=" << values.userId;
    return values;
}

CloudDraftFolder* DraftFolderModel::toCloudDraftFolder() const
{
    const CloudDraftFolderValues values = cloudDraftFolderValues();
    const CloudFolderMaker& maker = cloudFolderMaker();
    if (!maker) {
        qWarning().noquote() << "[CloudDraftFolderSync] no cloud folder record to build for" << values.id;
        return nullptr;
    }
    return maker(values);
}

} // namespace orv::app
