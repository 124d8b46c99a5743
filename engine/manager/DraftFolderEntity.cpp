#include "DraftFolderEntity.h"

#include "Database.h"
#include "DraftManager.h"

#include <QJsonDocument>
#include <QJsonObject>

DraftFolderEntity* DraftFolderEntity::fromJson(const QByteArray& json)
{
    auto* folder = new DraftFolderEntity();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return folder;
    const QJsonObject o = doc.object();
    Fields& f = folder->m_fields;
    f.id = o.value(QLatin1String("id")).toString();
    f.parentId = o.value(QLatin1String("parentId")).toString();
    f.name = o.value(QLatin1String("name")).toString();
    f.createTime = o.value(QLatin1String("createTime")).toInteger();
    f.modifyTime = o.value(QLatin1String("modifyTime")).toInteger();
    f.recycleTime = o.value(QLatin1String("recycleTime")).toInteger();
    f.userId = o.value(QLatin1String("userId")).toInt();
    return folder;
}

QByteArray DraftFolderEntity::toJson() const
{
    const Fields f = fields();
    QJsonObject o;
    o.insert(QLatin1String("id"), f.id);
    o.insert(QLatin1String("parentId"), f.parentId);
    o.insert(QLatin1String("name"), f.name);
    o.insert(QLatin1String("createTime"), qint64(f.createTime));
    o.insert(QLatin1String("modifyTime"), qint64(f.modifyTime));
    o.insert(QLatin1String("recycleTime"), qint64(f.recycleTime));
    o.insert(QLatin1String("userId"), f.userId);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

DraftFolderEntity::Fields DraftFolderEntity::fields() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fields;
}

void DraftFolderEntity::setFields(const Fields& fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fields = fields;
}

QString DraftFolderEntity::id() { return fields().id; }
QString DraftFolderEntity::name() { return fields().name; }
QString DraftFolderEntity::parentId() { return fields().parentId; }
int DraftFolderEntity::userId() { return fields().userId; }
int64_t DraftFolderEntity::createTime() { return fields().createTime; }
int64_t DraftFolderEntity::modifyTime() { return fields().modifyTime; }
int64_t DraftFolderEntity::recycleTime() { return fields().recycleTime; }

bool DraftFolderEntity::isBuiltin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fields.isBuiltin;
}

void DraftFolderEntity::setParentId(const QString& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fields.parentId = id;
}

void DraftFolderEntity::setRecycleTime(int64_t time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fields.recycleTime = time;
}

void DraftFolderEntity::setModifyTime(int64_t time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fields.modifyTime = time;
}

void DraftFolderEntity::rename(QString name)
{
    if (name.isEmpty())
        return;
    DraftManager::getInstance()->renameFolder(this, name);
}

QList<OrvFolder*> DraftFolderEntity::subFolders()
{
    return DraftManager::getInstance()->getSubFolders(this);
}

QList<OrvDraft*> DraftFolderEntity::subDrafts()
{
    return DraftManager::getInstance()->getSubDrafts(this);
}
