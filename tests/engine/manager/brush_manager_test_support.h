#pragma once

#include "BrushManager.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace orv::test::brushmgr {

// The global IO thread stood in for by a queue with a clock of its own: jobs
// run, in due order, when the test moves the clock past their due time.
class FakeIo {
public:
    void post(int64_t delayMs, std::function<void()> job);
    // Moves the clock by ms and runs every job due by then (jobs posted
    // meanwhile included).
    void advance(int64_t ms);
    int pending() const;
    int64_t now() const { return m_now; }

private:
    int64_t m_now = 0;
    int64_t m_seq = 0;
    std::map<std::pair<int64_t, int64_t>, std::function<void()>> m_jobs;
};

// One stored row of a brush table, or a package row (diff empty).
struct StoredRow {
    QString table;
    QString id;
    QString pkgId;
    QByteArray params;
    QByteArray diff;
    bool operator==(const StoredRow& o) const
    {
        return table == o.table && id == o.id && pkgId == o.pkgId && params == o.params && diff == o.diff;
    }
};

// A fresh work root with a new engine database, a built-in resource tree
// written by the test into a temporary folder, and brush managers that read
// that tree and post their background jobs to a FakeIo. The engine services
// name the manager started last.
class BrushManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A brush parameter object as the settings carry it.
    static QJsonObject brushJson(const QString& id, const QString& name, double width = 10.0);
    // Writes "brushpkgs/pkg0/setting<suffix>" with a package object.
    void writeSetting(const QString& suffix, const QString& pkgId, int version, const QJsonArray& brushes,
                      bool salixLeaf = false);
    void writeResource(const QString& path, const QByteArray& bytes);
    // The selection-stroke brush resource.
    void writeSelectionBrush();
    // A small built-in library: two packages (pen brushes a, b, c with an
    // eraser preset; brush d) and the selection brush.
    void writeStandardLibrary();

    // A new manager on the current database and resource tree, started;
    // withRealIo posts to the engine's global IO thread instead of the
    // FakeIo.
    BrushManager* start(bool withRealIo = false);
    // Keeps a manager for the process, as the program keeps its own: brush
    // objects are never freed while the engine may still point at them.
    static BrushManager* keepForProcess(BrushManager* m);

    // Every row of the three brush tables, in a fixed order.
    QList<StoredRow> snapshot();
    // The stored record of a brush, parsed; false when there is no row.
    bool storedBrush(const QString& id, bool preset, Brush* out, QByteArray* diff = nullptr);
    QByteArray storedPackageJson(const QString& id);
    void execSql(const QString& sql, const QVariantList& values = {});

    static BrushWraper* wraper(IOrvBrush* brush) { return static_cast<BrushWraper*>(brush); }
    static QString idOf(const BrushWraper* w) { return QString::fromStdString(w->brush->id()); }

    QString root() const { return m_root->path(); }
    QString resourceRoot() const { return m_root->path() + QStringLiteral("/res"); }

    FakeIo io;
    BrushManager* manager = nullptr;
    Database* db = nullptr;

private:
    std::unique_ptr<QTemporaryDir> m_root;
    EngineServices m_savedServices;
    BrushViewHooks m_savedHooks;
    std::unique_ptr<BrushLibrary> m_library;
};

// Waits, processing events, until pred holds or timeout has passed.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// An id the manager made for a new brush or package: 32 lowercase hex digits.
bool isNewId(const QString& id);

// Ids of the standard library.
inline const QString kPkgA = QStringLiteral("o0w3LQlFSgWl70K-oJcJtg=");  // sort index -140
inline const QString kPkgB = QStringLiteral("uOTTcLDnT4SJvqOq3tJ46w=");  // sort index -45
inline const QString kEraserPreset = QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ");

} // namespace orv::test::brushmgr
