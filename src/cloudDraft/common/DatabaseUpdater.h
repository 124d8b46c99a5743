#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace orv::app {

// Brings an older cloud draft database up to the current schema. Whether a
// migration has been applied is decided by its row in schema_version, which
// is written in the same transaction as the migration itself: a migration
// that fails leaves no row and runs again at the next start.
class DatabaseUpdater : public QObject {
    Q_OBJECT

public:
    static constexpr int kCurrentVersion = 1;

    static DatabaseUpdater* instance();

    // Runs the missing migrations on the calling thread's connection. True
    // when the schema is current.
    bool checkeUpdate();
    // Migration 1: cloud_draft gains draftType.
    bool updateFirst(QSqlDatabase db);

    // ok, when given, tells a failed query apart from a missing table or
    // column; both answers are false then.
    static bool checkTableExists(QSqlDatabase db, const QString& table, bool* ok = nullptr);
    static bool checkColumnExists(QSqlDatabase db, const QString& table, const QString& column, bool* ok = nullptr);
    // Whether schema_version records this version; false also when the
    // table is missing.
    static bool hasVersion(QSqlDatabase db, int version);

private:
    explicit DatabaseUpdater(QObject* parent = nullptr);
};

} // namespace orv::app
