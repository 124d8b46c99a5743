#include "cloudDraft/common/DatabaseUpdater.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace orv::app {

DatabaseUpdater::DatabaseUpdater(QObject* parent)
    : QObject(parent)
{
}

DatabaseUpdater* DatabaseUpdater::instance()
{
    static DatabaseUpdater* const updater = new DatabaseUpdater();
    return updater;
}

bool DatabaseUpdater::checkTableExists(QSqlDatabase db, const QString& table, bool* ok)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"));
    query.addBindValue(table);
    const bool ran = query.exec();
    if (ok)
        *ok = ran;
    const bool found = ran && query.next();
    query.finish();
    return found;
}

bool DatabaseUpdater::checkColumnExists(QSqlDatabase db, const QString& table, const QString& column, bool* ok)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(table);
    if (!query.exec()) {
        qWarning().noquote() << "Failed to get table info for" << table << ":" << query.lastError().text();
        if (ok)
            *ok = false;
        return false;
    }
    if (ok)
        *ok = true;
    bool found = false;
    while (!found && query.next())
        found = query.value(0).toString() == column;
    query.finish();
    return found;
}

bool DatabaseUpdater::hasVersion(QSqlDatabase db, int version)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT version FROM schema_version WHERE version = ?"));
    query.addBindValue(version);
    const bool found = query.exec() && query.next();
    query.finish();
    return found;
}

bool DatabaseUpdater::checkeUpdate()
{
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (!db.isOpen())
        return false;
    if (hasVersion(db, kCurrentVersion))
        return true;
    return updateFirst(db);
}

bool DatabaseUpdater::updateFirst(QSqlDatabase db)
{
    if (!CloudDraftDbManager::beginWrite(db)) {
        qWarning().noquote() << "Failed to start transaction:" << db.lastError().text();
        return false;
    }
    try {
        QSqlQuery query(db);
        // Made inside the transaction: a failed migration takes it back out.
        if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                                       "migrated_at DATETIME DEFAULT CURRENT_TIMESTAMP)")))
            throw std::runtime_error(
                QStringLiteral("Failed to create schema_version table: %1").arg(query.lastError().text()).toStdString());
        // Another process may have finished the migration meanwhile.
        if (hasVersion(db, kCurrentVersion)) {
            if (!CloudDraftDbManager::commit(db))
                throw std::runtime_error("Failed to commit transaction");
            return true;
        }
        qDebug() << "schema_version table created successfully";
        bool ok = false;
        const bool hasDrafts = checkTableExists(db, QStringLiteral("cloud_draft"), &ok);
        if (!ok)
            throw std::runtime_error("Failed to look for the cloud_draft table");
        if (!hasDrafts) {
            qDebug() << "cloud_draft table does not exist, skipping draftType column check";
        } else {
            const bool hasColumn = checkColumnExists(db, QStringLiteral("cloud_draft"), QStringLiteral("draftType"), &ok);
            if (!ok)
                throw std::runtime_error("Failed to read the columns of cloud_draft");
            if (hasColumn) {
                qDebug() << "draftType column already exists in cloud_draft table";
            } else {
                qDebug() << "Adding draftType column to cloud_draft table";
                if (!query.exec(QStringLiteral("ALTER TABLE cloud_draft ADD COLUMN draftType INTEGER DEFAULT 0")))
                    throw std::runtime_error(
                        QStringLiteral("Failed to add draftType column: %1").arg(query.lastError().text()).toStdString());
                qDebug() << "draftType column added successfully";
            }
        }
        query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        query.addBindValue(kCurrentVersion);
        if (!query.exec())
            throw std::runtime_error(
                QStringLiteral("Failed to insert version record: %1").arg(query.lastError().text()).toStdString());
        query.finish();
        if (!CloudDraftDbManager::commit(db))
            throw std::runtime_error(
                QStringLiteral("Failed to commit transaction: %1").arg(db.lastError().text()).toStdString());
        qDebug() << "Initial database update completed successfully, version 1";
        return true;
    } catch (const std::runtime_error& error) {
        CloudDraftDbManager::rollback(db);
        qWarning().noquote() << "Failed to execute initial update:" << QString::fromStdString(error.what());
        return false;
    }
}

} // namespace orv::app
