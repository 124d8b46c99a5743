#include "brush_manager_test_support.h"

#include "BrushLibraryService.h"
#include "EnginePaths.h"
#include "PaintEngine.h"
#include "test_env.h"

#include <QCoreApplication>
#include <vector>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <thread>

namespace orv::test::brushmgr {

void FakeIo::post(int64_t delayMs, std::function<void()> job)
{
    m_jobs.emplace(std::make_pair(m_now + delayMs, m_seq++), std::move(job));
}

void FakeIo::advance(int64_t ms)
{
    const int64_t target = m_now + ms;
    while (!m_jobs.empty() && m_jobs.begin()->first.first <= target) {
        auto it = m_jobs.begin();
        m_now = std::max(m_now, it->first.first);
        std::function<void()> job = std::move(it->second);
        m_jobs.erase(it);
        job();
    }
    m_now = target;
}

int FakeIo::pending() const
{
    return int(m_jobs.size());
}

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

void BrushManagerTest::SetUp()
{
    m_root = std::make_unique<QTemporaryDir>(workDir() + QStringLiteral("/brushmgr-XXXXXX"));
    ASSERT_TRUE(m_root->isValid());
    orv::paths::setWorkRootPath(m_root->path());
    orv::paths::createWorkFolders();
    db = Database::getInstance();
    db->onInit();
    m_savedServices = engineServices();
    m_savedHooks = BrushManager::viewHooks();
    BrushManager::viewHooks() = {};
    PaintEngine* engine = PaintEngine::getInstance();
    engine->brushByKey.clear();
    engine->currentBrush = nullptr;
    engine->useForeColor = true;
    engine->foreColor = 0xFF000000u;
    engine->backColor = 0xFFFFFFFFu;
}

void BrushManagerTest::TearDown()
{
    PaintEngine* engine = PaintEngine::getInstance();
    engine->brushByKey.clear();
    engine->currentBrush = nullptr;
    BrushManager::viewHooks() = m_savedHooks;
    engineServices() = m_savedServices;
    // The managers of a test are left alive: brush objects are never freed
    // while the engine may still point at them.
    manager = nullptr;
}

BrushManager* BrushManagerTest::keepForProcess(BrushManager* m)
{
    // Never destroyed, so still reachable when the leak check runs at exit.
    static auto* const kept = new std::vector<BrushManager*>;
    kept->push_back(m);
    return m;
}

QJsonObject BrushManagerTest::brushJson(const QString& id, const QString& name, double width)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("alpha"), 0.75);
    o.insert(QStringLiteral("spacing"), 0.1);
    o.insert(QStringLiteral("buildin"), true);
    return o;
}

void BrushManagerTest::writeResource(const QString& path, const QByteArray& bytes)
{
    const QString file = resourceRoot() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

void BrushManagerTest::writeSetting(const QString& suffix, const QString& pkgId, int version,
                                    const QJsonArray& brushes, bool salixLeaf)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), pkgId);
    o.insert(QStringLiteral("folderName"), QStringLiteral("folder_") + suffix);
    o.insert(QStringLiteral("name"), QStringLiteral("Package ") + pkgId.left(4));
    o.insert(QStringLiteral("version"), version);
    o.insert(QStringLiteral("buildin"), true);
    o.insert(QStringLiteral("salixleaf"), salixLeaf);
    o.insert(QStringLiteral("brushesDefaultJson"), brushes);
    writeResource(QStringLiteral("brushpkgs/pkg0/setting") + suffix, QJsonDocument(o).toJson());
}

void BrushManagerTest::writeSelectionBrush()
{
    QJsonObject o = brushJson(QStringLiteral("selectionBase"), QStringLiteral("selection"), 7.0);
    writeResource(QStringLiteral("brushpkgs/pkg0/selection_area_stroke_brush.txt"), QJsonDocument(o).toJson());
}

void BrushManagerTest::writeStandardLibrary()
{
    writeSetting(QString(), kPkgA, 1,
                 {brushJson(QStringLiteral("brushA"), QStringLiteral("A"), 10),
                  brushJson(QStringLiteral("brushB"), QStringLiteral("B"), 20),
                  brushJson(kEraserPreset, QStringLiteral("Eraser"), 30),
                  brushJson(QStringLiteral("brushC"), QStringLiteral("C"), 40)});
    writeSetting(QStringLiteral("9"), kPkgB, 1, {brushJson(QStringLiteral("brushD"), QStringLiteral("D"), 50)});
    writeSelectionBrush();
}

BrushManager* BrushManagerTest::start(bool withRealIo)
{
    const QString base = resourceRoot();
    BrushManager::ResourceReader reader = [base](const QString& path) {
        QFile file(base + QLatin1Char('/') + path);
        if (!file.open(QIODevice::ReadOnly))
            return QJsonDocument();
        return QJsonDocument::fromJson(file.readAll());
    };
    BrushManager::IoPoster poster;
    if (!withRealIo)
        poster = [this](int64_t delay, std::function<void()> job) { io.post(delay, std::move(job)); };
    auto* started = keepForProcess(new BrushManager(reader, poster));
    manager = started;
    m_library = std::make_unique<BrushLibraryService>(started);
    BrushLibrary* library = m_library.get();
    engineServices().brushManager = [started]() -> IOrvBrushManager* { return started; };
    engineServices().brushLibrary = [library] { return library; };
    started->onInit();
    return started;
}

QList<StoredRow> BrushManagerTest::snapshot()
{
    QList<StoredRow> rows;
    QSqlDatabase conn = Database::getDb();
    for (const QString& table : {QStringLiteral("tb_brushpkg"), QStringLiteral("tb_brushDefault"),
                                 QStringLiteral("tb_brushUser")}) {
        QSqlQuery q(conn);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)));
        while (q.next()) {
            StoredRow row;
            row.table = table;
            row.id = q.value(QStringLiteral("id")).toString();
            if (table == QLatin1String("tb_brushpkg")) {
                row.params = q.value(QStringLiteral("params")).toByteArray();
            } else {
                row.pkgId = q.value(QStringLiteral("pkg_id")).toString();
                row.params = q.value(QStringLiteral("params")).toByteArray();
                if (table == QLatin1String("tb_brushUser"))
                    row.diff = q.value(QStringLiteral("diff")).toByteArray();
            }
            rows << row;
        }
    }
    return rows;
}

bool BrushManagerTest::storedBrush(const QString& id, bool preset, Brush* out, QByteArray* diff)
{
    QSqlQuery q(Database::getDb());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE id = ?")
                  .arg(preset ? QStringLiteral("tb_brushDefault") : QStringLiteral("tb_brushUser")));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    const QByteArray params = q.value(QStringLiteral("params")).toByteArray();
    if (diff && !preset)
        *diff = q.value(QStringLiteral("diff")).toByteArray();
    return out->ParseFromArray(params.constData(), int(params.size()));
}

QByteArray BrushManagerTest::storedPackageJson(const QString& id)
{
    QSqlQuery q(Database::getDb());
    q.prepare(QStringLiteral("SELECT params FROM tb_brushpkg WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toByteArray();
}

void BrushManagerTest::execSql(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(Database::getDb());
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << sql.toStdString();
}

bool isNewId(const QString& id)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(id).hasMatch();
}

} // namespace orv::test::brushmgr
