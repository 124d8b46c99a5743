// The program's brush singleton over the engine's real brush library in a
// temporary work root: the first load on the pool, wrappers of brushes and
// packages the library really deletes, and an export read back by an import.
#include "main/QmlRegistration.h"
#include "manager/BrushStoreManager.h"

#include "BrushManager.h"
#include "Database.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvBrush.h"
#include "IOrvBrushPackage.h"
#include "OrvEngine.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace brush_store_engine_test {

namespace {

using AppBrushes = orv::app::BrushManager;
using orv::app::BrushModel;
using orv::app::BrushPackage;

constexpr int kWaitMs = 20000;
const QString kPkg = QStringLiteral("o0w3LQlFSgWl70K-oJcJtg=");

QJsonObject brushJson(const QString& id, const QString& name)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("width"), 10.0);
    o.insert(QStringLiteral("alpha"), 0.75);
    o.insert(QStringLiteral("spacing"), 0.1);
    o.insert(QStringLiteral("buildin"), true);
    return o;
}

// Every test's library, kept reachable for the process once its test has
// restored the services.
std::vector<::BrushManager*>& keptBrushStoreManagers()
{
    static auto* kept = new std::vector<::BrushManager*>;
    return *kept;
}

class BrushStoreEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        m_saved = engineServices();
        bm = AppBrushes::instance();
        bm->clearAllMap();
        bm->beginImportBrush();

        // The built-in library: one package of two brushes and the
        // selection brush, read from memory.
        QJsonObject pkg;
        pkg.insert(QStringLiteral("id"), kPkg);
        pkg.insert(QStringLiteral("folderName"), QStringLiteral("folder"));
        pkg.insert(QStringLiteral("name"), QStringLiteral("Built in"));
        pkg.insert(QStringLiteral("version"), 1);
        pkg.insert(QStringLiteral("buildin"), true);
        pkg.insert(QStringLiteral("salixleaf"), false);
        pkg.insert(QStringLiteral("brushesDefaultJson"),
                   QJsonArray{brushJson(QStringLiteral("engA"), QStringLiteral("A")),
                              brushJson(QStringLiteral("engB"), QStringLiteral("B"))});
        const QJsonDocument setting(pkg);
        const QJsonDocument selection(brushJson(QStringLiteral("selectionBase"), QStringLiteral("selection")));
        ::BrushManager::ResourceReader reader = [setting, selection](const QString& path) {
            if (path == QLatin1String("brushpkgs/pkg0/setting"))
                return setting;
            if (path == QLatin1String("brushpkgs/pkg0/selection_area_stroke_brush.txt"))
                return selection;
            return QJsonDocument();
        };
        // Background saves are dropped: the tests read the library's memory.
        ::BrushManager::IoPoster poster = [](int64_t, std::function<void()>) {};
        auto once = std::make_shared<std::once_flag>();
        auto made = std::make_shared<std::atomic<::BrushManager*>>(nullptr);
        m_made = made;
        engineServices().brushManager = [once, made, reader, poster]() -> IOrvBrushManager* {
            std::call_once(*once, [&] {
                // Left alive like the engine's own: brush objects are never
                // freed while something may still point at them.
                auto* m = new ::BrushManager(reader, poster);
                m->onInit();
                made->store(m);
                keptBrushStoreManagers().push_back(m);
            });
            return made->load();
        };
    }
    void TearDown() override
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bm->importBusy() && !bm->loadBusy(); }, kWaitMs));
        bm->clearAllMap();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engineServices() = m_saved;
        orv::paths::setWorkRootPath(m_oldRoot);
    }

    bool load()
    {
        bm->setIsInitBrushCompleted(false);
        bm->initBrushDataAsync();
        return QTest::qWaitFor([this] { return bm->isInitBrushCompleted(); }, kWaitMs);
    }

    QTemporaryDir m_root;
    AppBrushes* bm = nullptr;
    std::shared_ptr<std::atomic<::BrushManager*>> m_made;

private:
    QString m_oldRoot;
    EngineServices m_saved;
};

TEST_F(BrushStoreEngineTest, FirstLoadBuildsTheLibraryOffTheGuiThread)
{
    QThread* notifiedOn = nullptr;
    auto c = QObject::connect(
        bm, &AppBrushes::isInitBrushCompletedChanged, bm, [&] { notifiedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    bm->setIsInitBrushCompleted(false);
    bm->initBrushDataAsync();
    EXPECT_EQ(m_made->load(), nullptr); // nothing built on the calling thread
    ASSERT_TRUE(QTest::qWaitFor([this] { return bm->isInitBrushCompleted(); }, kWaitMs));
    QObject::disconnect(c);
    EXPECT_EQ(notifiedOn, QThread::currentThread());
    ::BrushManager* engine = m_made->load();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->initState, 1);

    const QList<BrushPackage*> packages = bm->getPackageList();
    ASSERT_FALSE(packages.isEmpty());
    EXPECT_EQ(bm->getCount(0), packages.size());
    EXPECT_EQ(bm->getBrushPackageById(kPkg), bm->getBrushPackageById(kPkg));
    BrushModel* a = bm->getBrushById(QStringLiteral("engA"), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, bm->getBrushById(QStringLiteral("engA"), 0));
    EXPECT_GT(bm->getMaxWidth1(a, 0), 0.0f);

    // The screens' view of the same library.
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData(R"(
import QtQml 2.15
import orvina 1.0
QtObject {
    property bool ready: BrushManager.isInitBrushCompleted
    property int packages: BrushManager.getPackageList().length
    property string pkgName: BrushManager.getBrushPackageById("o0w3LQlFSgWl70K-oJcJtg=").name
    property real width: BrushManager.getBrushById("engA", 0).width
    property real scaled: BrushManager.getWidth1(BrushManager.getBrushById("engA", 0), false, 0)
}
)",
                      QUrl(QStringLiteral("qrc:/brush_store_engine_test.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_TRUE(root->property("ready").toBool());
    EXPECT_EQ(root->property("packages").toInt(), packages.size());
    EXPECT_EQ(root->property("pkgName").toString(), QStringLiteral("Built in"));
    EXPECT_DOUBLE_EQ(root->property("width").toDouble(), double(a->width()));
    EXPECT_TRUE(std::isfinite(root->property("scaled").toDouble()));
}

TEST_F(BrushStoreEngineTest, WrappersOfDeletedBrushesAndPackagesNeverReachTheEngine)
{
    ASSERT_TRUE(load());
    BrushModel* base = bm->getBrushById(QStringLiteral("engA"), 0);
    ASSERT_NE(base, nullptr);
    BrushPackage* pkg = bm->createNewPkg(QStringLiteral("mine"), false);
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(bm->createNewPkg(QString(), false), nullptr);

    QPointer<BrushModel> first(bm->createNewBrush(base, pkg, QStringLiteral("first"), QString()));
    ASSERT_FALSE(first.isNull());
    const QString firstId = first->brushId();
    ASSERT_TRUE(bm->deleteBrush(first));
    EXPECT_EQ(first->getInternalBrush(), nullptr);
    EXPECT_EQ(bm->getWidth1(first, true, 0), 0.0f);
    bm->setBrushWidth(first, 20.0f, 0, false);
    EXPECT_FALSE(bm->deleteBrush(first));
    EXPECT_FALSE(bm->queryBrushIds({}).contains(firstId));
    EXPECT_EQ(bm->getBrushById(firstId, 0), nullptr);

    QPointer<BrushModel> second(bm->createNewBrush(base, pkg, QStringLiteral("second"), QString()));
    ASSERT_FALSE(second.isNull());
    QPointer<BrushPackage> gp(pkg);
    ASSERT_TRUE(bm->deletePkg(pkg));
    EXPECT_EQ(second->getInternalBrush(), nullptr);
    EXPECT_EQ(gp->getInternalPackage(), nullptr);
    EXPECT_FALSE(bm->moveBrush(second, gp));
    EXPECT_FALSE(bm->exportUserBrushes({second.data()}, m_root.filePath(QStringLiteral("x.brush"))));

    // Built-in packages are refused and keep their wrapper.
    BrushPackage* builtIn = bm->getBrushPackageById(kPkg);
    EXPECT_FALSE(bm->deletePkg(builtIn));
    EXPECT_NE(builtIn->getInternalPackage(), nullptr);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(gp.isNull());
}

TEST_F(BrushStoreEngineTest, ExportedBrushesComeBackThroughAQueuedImport)
{
    ASSERT_TRUE(load());
    BrushModel* base = bm->getBrushById(QStringLiteral("engB"), 0);
    ASSERT_NE(base, nullptr);
    BrushPackage* pkg = bm->createNewPkg(QStringLiteral("source"), false);
    ASSERT_NE(pkg, nullptr);
    BrushModel* made = bm->createNewBrush(base, pkg, QStringLiteral("travel"), QString());
    ASSERT_NE(made, nullptr);
    const QString file = m_root.filePath(QStringLiteral("out.brush"));
    EXPECT_FALSE(bm->exportUserBrushes({}, file));
    ASSERT_TRUE(bm->exportUserBrushes({made}, file));
    ASSERT_TRUE(QFileInfo(file).size() > 0);

    BrushPackage* target = bm->createNewPkg(QStringLiteral("target"), false);
    ASSERT_NE(target, nullptr);
    QList<bool> finished;
    auto c = QObject::connect(bm, &AppBrushes::importFinish, bm, [&](bool ok) { finished << ok; });
    bm->importBrushesSync(file, target);
    bm->importBrushesSync(m_root.filePath(QStringLiteral("missing.brush")), target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, kWaitMs));
    QObject::disconnect(c);
    EXPECT_EQ(finished, (QList<bool>{true, false}));
    ASSERT_EQ(bm->brushIds().size(), 1);
    BrushModel* imported = bm->getBrushById(bm->brushIds().first(), 0);
    ASSERT_NE(imported, nullptr);
    BrushPackage* home = bm->getBrushPackageOfBrush(imported->brushId());
    EXPECT_EQ(home, target);
}

} // namespace

} // namespace brush_store_engine_test
