#pragma once

#include "EngineServices.h"
#include "common/Single.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct BrushPackageEntity;
class BrushWraper;
class DraftEntity;
class DraftFolderEntity;

// The engine database "db/orvina_eng5.db" under the work root: the index of
// drafts, draft folders, brush packages and brushes, and a key-value table.
// Each thread works on a connection of its own; SQLite's file locking with a
// 5000 ms busy timeout orders the connections. Values only ever reach SQL as
// bound parameters. Operations log failures and return false, empty lists or
// empty strings; none throws.
class Database : public KeyValueStore, public Single<Database> {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    // Creates the six tables where missing and sets "db_vc" to "1". Runs
    // once when the object is created; a host that changes the work root
    // (tests) runs it again.
    void onInit() override;

    // The file of the current work root.
    static QString filePath();
    // The calling thread's open connection, or an invalid connection when
    // the file cannot be opened.
    static QSqlDatabase getDb();

    // One row of a brush table, and how the brush library turns its brush
    // objects into rows and back. Installed by the brush library; without
    // it the brush-object operations fail and the readers return nothing.
    struct BrushRow {
        QString id;
        QString pkgId;
        QByteArray params;
        QByteArray diff; // user brushes only
    };
    struct BrushCodec {
        std::function<BrushRow(const BrushWraper*)> toRow;
        std::function<BrushWraper*(const QByteArray& params, const QByteArray& diff)> fromRow;
        std::function<QString(const BrushPackageEntity*)> packageId;
        std::function<QByteArray(const BrushPackageEntity*)> packageJson;
        std::function<BrushPackageEntity*(const QByteArray& json)> packageFromJson;
    };
    static void setBrushCodec(const BrushCodec& codec);

    bool addOrUpdateBrush(BrushWraper* brush, bool isDefault);
    bool addOrUpdateBrushes(const QList<BrushWraper*>& brushes, bool isDefault);
    bool addOrUpdateUserBrushData(const QString& id, const QString& pkgId, const QByteArray& params,
                                  const QByteArray& diff);
    bool addOrUpdateBrushPkg(BrushPackageEntity* pkg);
    void deleteBrushPkg(const QString& id);
    void deleteBrushes(const QList<QString>& ids);
    QList<BrushPackageEntity*> getBrushPkgs();
    void getBrushes(QList<BrushWraper*>& userBrushes, QList<BrushWraper*>& presetBrushes);

    // The row-level forms the brush-object operations go through.
    bool addOrUpdateBrushRows(const QList<BrushRow>& rows, bool isDefault);
    void getBrushRows(QList<BrushRow>& userRows, QList<BrushRow>& presetRows);

    bool addOrUpdateDraft(DraftEntity* draft, QString* errorText);
    bool deleteDraft(const QString& id);
    QList<DraftEntity*> getDrafts();

    bool addOrUpdateDraftFolder(DraftFolderEntity* folder);
    bool deleteDraftFolder(const QString& id);
    QList<DraftFolderEntity*> getDraftFolders();

    QString getKeyValue(const QString& key) override;
    void setKeyValue(const QString& key, const QString& value) override;
    bool deleteKeyValue(const QString& key);

    // Groups the statements of the calling thread's connection: they take
    // effect together at commit(), or not at all when the object goes away
    // uncommitted. Takes the write lock at once, so two threads' groups
    // wait for each other instead of failing.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool isActive() const { return m_active; }
        bool commit();
        void rollback();

    private:
        bool m_active = false;
    };

private:
    friend class Single<Database>;
    Database() = default;
};

// Sets up a new connection: the busy timeout.
void configureDatabaseConnection(QSqlDatabase& db);

// Makes the engine database the engine's key-value store.
void installEngineDatabase();
