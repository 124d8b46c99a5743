#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <atomic>

namespace orv::app {

// The cloud draft database: one SQLite file under the data root, a main
// connection for the GUI thread and one connection per other thread. Each
// connection waits for a busy file instead of failing at once, and the file
// is kept in WAL mode so readers and one writer do not block each other.
class CloudDraftDbManager : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kConnectionName = "orvina_connent_1";
    static constexpr int kBusyTimeoutMs = 5000;

    static CloudDraftDbManager* instance();

    // Where the database lives; creates its folder.
    static QString databasePath();

    // Opens the main connection on the GUI thread, on the file the data
    // root gives now. A file that is not a database or fails its quick
    // check is moved aside as "<name>.broken-<yyyyMMddHHmmss>" and a new
    // one is started. Connections of other threads follow on their next use.
    bool open();
    // Runs one statement on the main connection in a transaction of its own.
    bool exec(const QString& sql);
    // The tables, the indexes and the schema update, on the main connection.
    // True when all tables are there and the schema is current.
    bool createSchema();

    // The calling thread's connection, opened. The GUI thread shares the
    // main connection; any other thread has its own, removed when the
    // thread ends.
    QSqlDatabase database();
    QSqlQuery createQuery();

    // The file the main connection was opened on; empty before open.
    QString openedPath() const;

    // Write transactions take the write lock at their start, under the busy
    // time-out, so that they never fail half-way for a lock. The writers of
    // this process queue for their turn first (see WriteTurn), which ends
    // when the transaction does: a commit that fails rolls back.
    static bool beginWrite(QSqlDatabase& db);
    static bool commit(QSqlDatabase& db);
    static void rollback(QSqlDatabase& db);

    // The writers of this process take turns, first come first served,
    // before they ask SQLite for the write lock. SQLite's busy handler
    // polls, and a writer that polls can miss every moment the lock is free
    // while others write back to back, until its time-out runs out. A
    // single statement written outside a transaction holds one of these
    // while it runs; a thread that has a turn already keeps that one.
    class WriteTurn {
    public:
        WriteTurn();
        ~WriteTurn();
        WriteTurn(const WriteTurn&) = delete;
        WriteTurn& operator=(const WriteTurn&) = delete;
        // False when the turn did not come within the busy time-out.
        explicit operator bool() const { return m_held; }

    private:
        bool m_held = false;
    };

private:
    explicit CloudDraftDbManager(QObject* parent = nullptr);
    bool openMain(const QString& path);
    void closeMain();

    mutable QMutex m_mutex;
    QString m_path;
    std::atomic<int> m_generation{0};
    QSqlQuery m_query;
    bool m_mainAdded = false;
};

} // namespace orv::app
