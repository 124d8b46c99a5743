#pragma once

#include "api/OrvFolder.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>

// A draft folder of the catalogue: a stored folder, the root folder or the
// recycle bin. Stored as compact JSON in the engine database. The fields
// are written under the draft manager's lock and read by the host on its
// thread, so every access goes through the entity's own lock.
class DraftFolderEntity final : public OrvFolder {
public:
    DraftFolderEntity() = default;

    // A folder from its stored JSON; fields stay empty or zero when the text
    // is not a JSON object.
    static DraftFolderEntity* fromJson(const QByteArray& json);
    QByteArray toJson() const;

    QString id() override;
    QString name() override;
    // An empty name is ignored; the folder is stored, its modify time kept.
    void rename(QString name) override;
    QString parentId() override;
    int userId() override;
    int64_t createTime() override;
    int64_t modifyTime() override;
    int64_t recycleTime() override;
    QList<OrvFolder*> subFolders() override;
    QList<OrvDraft*> subDrafts() override;

    struct Fields {
        QString id;
        QString parentId;
        QString name;
        int64_t createTime = 0;
        int64_t modifyTime = 0;
        int64_t recycleTime = 0;
        int32_t userId = 0;
        bool isBuiltin = false;
    };
    Fields fields() const;
    void setFields(const Fields& fields);
    void setParentId(const QString& id);
    void setRecycleTime(int64_t time);
    void setModifyTime(int64_t time);
    bool isBuiltin() const;

private:
    mutable std::mutex m_mutex;
    Fields m_fields;
};
