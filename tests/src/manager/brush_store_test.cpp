// The program's brush singleton over a scripted brush library: the library
// load and imports on the pool with their results stored on the GUI thread,
// queued rather than waited for; wrappers of deleted brushes and packages;
// widths of degenerate brushes; the import walks; blend tables; QML use.
#include "main/QmlRegistration.h"
#include "manager/BrushStoreManager.h"
#include "paint/OrvPaintView.h"

#include "EngineServices.h"
#include "IOrvBrush.h"
#include "IOrvBrushManager.h"
#include "IOrvBrushPackage.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace brush_store_test {

using orv::app::BrushBlendTypeModel;
using orv::app::BrushManager;
using orv::app::BrushModel;
using orv::app::BrushPackage;

namespace {

constexpr int kWaitMs = 10000;

// Counts every call that reaches a brush or package after the library
// deleted it; such a call would have read freed memory.
std::atomic<int> g_callsAfterDelete{0};

class FakeBrush : public IOrvBrush {
public:
    FakeBrush(const QString& id, const QString& pkg) : id(id), pkg(pkg) {}
    QString id;
    QString pkg;
    QMap<QString, float> floats;
    FakeBrush* assist = nullptr;
    bool deleted = false;

    void touch()
    {
        if (deleted)
            ++g_callsAfterDelete;
    }
    bool getBool(const QString&, bool*) override { return touch(), false; }
    bool setBool(const QString&, bool) override { return touch(), false; }
    int getInt(const QString&, bool*) override { return touch(), 0; }
    bool setInt(const QString&, int) override { return touch(), false; }
    float getFloat(const QString& key, bool*) override { return touch(), floats.value(key); }
    bool setFloat(const QString& key, float value) override
    {
        touch();
        floats[key] = value;
        return true;
    }
    QString getString(const QString& key, bool*) override
    {
        touch();
        return key == QLatin1String("id") ? id : QString();
    }
    bool setString(const QString&, const QString&) override { return touch(), false; }
    void getThumbImage(int, unsigned, unsigned, std::function<void(QImage)>) override { touch(); }
    QString getPackageId() override { return touch(), pkg; }
    bool isBuildIn() override { return touch(), false; }
    void resetParams() override { touch(); }
    bool saveAsDefaultParams() override { return touch(), true; }
    IOrvBrush* getAssistBrush() override { return touch(), assist; }
    IOrvBrush* setAssistBrush(IOrvBrush*) override { return touch(), nullptr; }
    IOrvBrush* getStrokeBrush() override { return touch(), nullptr; }
    IOrvBrush* setStrokeBrush(IOrvBrush*) override { return touch(), nullptr; }
    bool swapMainAndAssistBrush() override { return touch(), false; }
};

class FakePackage : public IOrvBrushPackage {
public:
    FakePackage(const QString& id, const QString& name) : m_id(id), m_name(name) {}
    QList<FakeBrush*> brushes;
    bool deleted = false;
    QString id() override
    {
        if (deleted)
            ++g_callsAfterDelete;
        return m_id;
    }
    QString name() override
    {
        if (deleted)
            ++g_callsAfterDelete;
        return m_name;
    }
    bool rename(const QString&) override { return true; }
    QList<IOrvBrush*> getBrushes(int brushType) override
    {
        if (deleted)
            ++g_callsAfterDelete;
        QList<IOrvBrush*> list;
        if (brushType == 0)
            for (FakeBrush* b : brushes)
                list << b;
        return list;
    }
    bool isBuildin() override { return false; }
    bool isSalixLeaf() override { return false; }

private:
    QString m_id;
    QString m_name;
};

// A library of fakes. Objects it "deletes" are kept (marked) so a later
// call is counted instead of crashing the test.
class FakeLibrary : public IOrvBrushManager {
public:
    std::vector<std::unique_ptr<FakeBrush>> allBrushes;
    std::vector<std::unique_ptr<FakePackage>> allPackages;
    IOrvBrush* current = nullptr;
    int setCurrentCalls = 0;

    // Imports: a path naming "bad" fails; "block" waits for release().
    std::mutex mutex;
    std::condition_variable cv;
    bool blockOpen = false;
    int importsRunning = 0;
    int maxImportsRunning = 0;
    QStringList importedPaths;
    QList<IOrvBrushPackage*> importedInto;

    FakeBrush* addBrush(FakePackage* pkg, const QString& id)
    {
        allBrushes.push_back(std::make_unique<FakeBrush>(id, pkg ? pkg->id() : QString()));
        FakeBrush* b = allBrushes.back().get();
        if (pkg)
            pkg->brushes << b;
        return b;
    }
    FakePackage* addPackage(const QString& id)
    {
        allPackages.push_back(std::make_unique<FakePackage>(id, QStringLiteral("name-") + id));
        return allPackages.back().get();
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        blockOpen = true;
        cv.notify_all();
    }

    IOrvBrush* getCurrentBrush() override { return current; }
    void setCurrentBrush(IOrvBrush* brush) override
    {
        current = brush;
        ++setCurrentCalls;
    }
    uint32_t getColor(bool) override { return 0; }
    void setColor(bool, uint32_t) override {}
    bool getUseForeColor() override { return true; }
    void setUseForeColor(bool) override {}
    QList<IOrvBrushPackage*> getPackageList() override
    {
        QList<IOrvBrushPackage*> list;
        for (auto& p : allPackages)
            if (!p->deleted)
                list << p.get();
        return list;
    }
    QList<IOrvBrushPackage*> getPackageListByType(int) override { return getPackageList(); }
    QList<IOrvBrush*> getBrushes(QStringList ids, int) override
    {
        QList<IOrvBrush*> list;
        for (const QString& id : ids)
            if (IOrvBrush* b = getBrushById(id, 0))
                list << b;
        return list;
    }
    IOrvBrush* getBrushById(QString id, int) override
    {
        for (auto& b : allBrushes)
            if (!b->deleted && b->id == id)
                return b.get();
        return nullptr;
    }
    IOrvBrushPackage* getBrushPackageById(QString id) override
    {
        for (auto& p : allPackages)
            if (!p->deleted && p->id() == id)
                return p.get();
        return nullptr;
    }
    IOrvBrushPackage* getBrushPackageOfBrush(QString) override { return nullptr; }
    IOrvBrushPackage* createNewPkg(QString name, bool) override { return name.isEmpty() ? nullptr : addPackage(name); }
    IOrvBrush* createNewBrush(IOrvBrush*, IOrvBrushPackage* package, QString name, QString, bool) override
    {
        return addBrush(static_cast<FakePackage*>(package), name);
    }
    bool deletePkg(QList<IOrvBrushPackage*> packages) override
    {
        for (IOrvBrushPackage* p : packages) {
            auto* fp = static_cast<FakePackage*>(p);
            fp->deleted = true;
            for (FakeBrush* b : fp->brushes)
                b->deleted = true;
        }
        return true;
    }
    bool deleteBrushes(QList<IOrvBrush*> brushes) override
    {
        for (IOrvBrush* b : brushes)
            static_cast<FakeBrush*>(b)->deleted = true;
        return true;
    }
    bool moveBrush(IOrvBrush*, IOrvBrush*, bool, QList<IOrvBrush*>) override { return true; }
    bool moveBrush(IOrvBrush*, IOrvBrushPackage*) override { return true; }
    bool moveBrushPkg(IOrvBrushPackage*, IOrvBrushPackage*) override { return true; }
    bool exportBrushes(QList<IOrvBrush*> brushes, QString) override { return !brushes.isEmpty(); }
    bool isVidavOdevArivuFile(QString) override { return false; }
    bool importBrushes(QString path, IOrvBrushPackage* package, QList<QPair<QString, QString>>& errors,
                       QList<QString>& ids) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++importsRunning;
        maxImportsRunning = std::max(maxImportsRunning, importsRunning);
        importedPaths << path;
        importedInto << package;
        if (path.contains(QLatin1String("block")))
            cv.wait(lock, [this] { return blockOpen; });
        --importsRunning;
        if (path.contains(QLatin1String("bad"))) {
            errors << qMakePair(path, QStringLiteral("broken"));
            return false;
        }
        ids << QStringLiteral("id-") + path;
        return true;
    }
    // Like the engine's, the images live as long as the process.
    QList<OrvPresetImage*> getPresetShape(int w, int h) override
    {
        static std::vector<std::unique_ptr<OrvPresetImage>> shapes;
        shapes.push_back(std::make_unique<OrvPresetImage>());
        shapes.back()->path = QStringLiteral(":/orv/shape0");
        shapes.back()->image = QImage(w, h, QImage::Format_ARGB32);
        return {shapes.back().get()};
    }
    QList<OrvPresetImage*> getPresetTexture(int, int) override { return {}; }
    QImage readImage(QString, int, int) override { return {}; }
    bool importMarketBrushes(QString, IOrvBrushPackage*, QList<QPair<QString, QString>>&, QList<QString>&) override
    {
        return false;
    }

};

class BrushStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = engineServices().brushManager;
        lib = std::make_unique<FakeLibrary>();
        lib->initState = 1;
        FakeLibrary* l = lib.get();
        engineServices().brushManager = [l]() -> IOrvBrushManager* { return l; };
        bm = BrushManager::instance();
        bm->clearAllMap();
        bm->beginImportBrush();
        g_callsAfterDelete = 0;
    }
    void TearDown() override
    {
        // Every pool task of this test has finished before its library goes.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bm->importBusy() && !bm->loadBusy(); }, kWaitMs));
        bm->clearAllMap();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engineServices().brushManager = m_saved;
    }

    // A brush model with the given parameters in a fresh package.
    BrushModel* modelWith(const QString& id, float spacing, float maxScale, float width = 0, float scale = 0)
    {
        FakeBrush* b = lib->addBrush(lib->addPackage(QStringLiteral("p-") + id), id);
        b->floats[QStringLiteral("spacing")] = spacing;
        b->floats[QStringLiteral("bruWMaxScale")] = maxScale;
        b->floats[QStringLiteral("width")] = width;
        b->floats[QStringLiteral("bruWScale")] = scale;
        return bm->getBrushModel(b);
    }

    std::unique_ptr<FakeLibrary> lib;
    BrushManager* bm = nullptr;

private:
    std::function<IOrvBrushManager*()> m_saved;
};

TEST_F(BrushStoreTest, LibraryLoadRunsOnThePoolAndCompletesOnTheGuiThread)
{
    bm->setIsInitBrushCompleted(false);
    std::mutex gateMutex;
    std::condition_variable gateCv;
    bool gateOpen = false;
    std::atomic<int> loads{0};
    std::atomic<bool> loadedOnGui{false};
    FakeLibrary* l = lib.get();
    QThread* gui = QThread::currentThread();
    engineServices().brushManager = [&, l]() -> IOrvBrushManager* {
        if (QThread::currentThread() == gui)
            loadedOnGui = true;
        ++loads;
        std::unique_lock<std::mutex> lock(gateMutex);
        gateCv.wait(lock, [&] { return gateOpen; });
        return l;
    };
    QThread* notifiedOn = nullptr;
    QMetaObject::Connection c = QObject::connect(
        bm, &BrushManager::isInitBrushCompletedChanged, bm, [&] { notifiedOn = QThread::currentThread(); },
        Qt::DirectConnection);

    bm->initBrushDataAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.load() == 1; }, kWaitMs));
    // A second load while the first runs is queued; the GUI thread goes on.
    bm->initBrushDataAsync();
    bool timerRan = false;
    QTimer::singleShot(0, bm, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, kWaitMs));
    EXPECT_EQ(loads.load(), 1);
    EXPECT_FALSE(bm->isInitBrushCompleted());

    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
        gateCv.notify_all();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return bm->isInitBrushCompleted() && !bm->loadBusy(); }, kWaitMs));
    QObject::disconnect(c);
    EXPECT_EQ(loads.load(), 2);
    EXPECT_FALSE(loadedOnGui.load());
    EXPECT_EQ(notifiedOn, gui);
}

TEST_F(BrushStoreTest, SecondImportIsQueuedAndResultsAreStoredOnTheGuiThread)
{
    FakePackage* pkg = lib->addPackage(QStringLiteral("target"));
    BrushPackage* target = bm->getBrushPackage(pkg);
    QList<bool> finished;
    int starts = 0;
    QThread* gui = QThread::currentThread();
    bool offGui = false;
    std::vector<QMetaObject::Connection> cs;
    cs.push_back(QObject::connect(bm, &BrushManager::importStart, bm, [&] { ++starts; }));
    QList<int> answered;
    cs.push_back(QObject::connect(bm, &BrushManager::importFinish, bm, [&](bool ok, int ticket) {
        finished << ok;
        answered << ticket;
    }));
    for (auto signal : {&BrushManager::errorsChanged, &BrushManager::brushIdsChanged})
        cs.push_back(QObject::connect(
            bm, signal, bm, [&] { offGui = offGui || QThread::currentThread() != gui; }, Qt::DirectConnection));

    const int first = bm->importBrushesSync(QStringLiteral("block-bad.brush"), target);
    const int second = bm->importBrushesSync(QStringLiteral("second.brush"));
    EXPECT_EQ(starts, 2); // both announced at once, neither call waited
    EXPECT_NE(first, second);
    auto importsSeen = [this] {
        std::lock_guard<std::mutex> lock(lib->mutex);
        return lib->importedPaths.size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return importsSeen() == 1; }, kWaitMs));
    bool timerRan = false;
    QTimer::singleShot(0, bm, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, kWaitMs));
    {
        std::lock_guard<std::mutex> lock(lib->mutex);
        EXPECT_EQ(lib->importedPaths, QStringList{QStringLiteral("block-bad.brush")});
    }
    lib->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, kWaitMs));
    for (auto& c : cs)
        QObject::disconnect(c);

    EXPECT_EQ(finished, (QList<bool>{false, true}));
    // Each answer names the call it answers, for callers sharing the queue.
    EXPECT_EQ(answered, (QList<int>{first, second}));
    EXPECT_EQ(lib->maxImportsRunning, 1);
    EXPECT_EQ(lib->importedInto, (QList<IOrvBrushPackage*>{pkg, nullptr}));
    EXPECT_FALSE(offGui);
    ASSERT_EQ(bm->errors().size(), 1);
    EXPECT_EQ(bm->errors().at(0).toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("block-bad.brush"));
    EXPECT_EQ(bm->errors().at(0).toObject().value(QStringLiteral("message")).toString(), QStringLiteral("broken"));
    EXPECT_EQ(bm->brushIds(), QStringList{QStringLiteral("id-second.brush")});
}

TEST_F(BrushStoreTest, PathListWalks)
{
    struct Case {
        const char* name;
        bool packageList;
        QVariantList paths;
        bool result;
        QStringList imported;
    };
    QVariantMap object{{QStringLiteral("a"), 1}};
    const QList<Case> cases = {
        {"object ends the walk", false,
         {QStringLiteral("one.brush"), QString(), object, QStringLiteral("two.brush")}, false,
         {QStringLiteral("one.brush")}},
        {"a number is a path", false, {QVariant(42)}, true, {QStringLiteral("42")}},
        {"empty list", false, {}, true, {}},
        {"failure stops one package", false, {QStringLiteral("bad.brush"), QStringLiteral("ok.brush")}, false,
         {QStringLiteral("bad.brush")}},
        {"failure goes on with a package list", true, {QStringLiteral("bad.brush"), QStringLiteral("ok.brush")},
         false, {QStringLiteral("bad.brush"), QStringLiteral("ok.brush")}},
    };
    FakePackage* pkg = lib->addPackage(QStringLiteral("first"));
    BrushPackage* first = bm->getBrushPackage(pkg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lib->importedPaths.clear();
        lib->importedInto.clear();
        QList<bool> finished;
        auto conn = QObject::connect(bm, &BrushManager::importFinish, bm, [&](bool ok) { finished << ok; });
        if (c.packageList)
            bm->importBrushesSync(c.paths, QList<BrushPackage*>{first});
        else
            bm->importBrushesSync(c.paths, first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kWaitMs));
        QObject::disconnect(conn);
        EXPECT_EQ(finished.at(0), c.result);
        EXPECT_EQ(lib->importedPaths, c.imported);
        if (c.packageList) { // the second file has no package at its position
            EXPECT_EQ(lib->importedInto, (QList<IOrvBrushPackage*>{pkg, nullptr}));
        }
    }
}

TEST_F(BrushStoreTest, PackageDeletedWhileItsImportWaitsFailsThatImport)
{
    BrushPackage* target = bm->getBrushPackage(lib->addPackage(QStringLiteral("gone")));
    QList<bool> finished;
    auto conn = QObject::connect(bm, &BrushManager::importFinish, bm, [&](bool ok) { finished << ok; });
    bm->importBrushesSync(QStringLiteral("block.brush"));
    bm->importBrushesSync(QStringLiteral("later.brush"), target);
    ASSERT_TRUE(bm->deletePkg(target));
    lib->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, kWaitMs));
    QObject::disconnect(conn);
    EXPECT_EQ(finished, (QList<bool>{true, false}));
    EXPECT_EQ(lib->importedPaths, QStringList{QStringLiteral("block.brush")});
    EXPECT_EQ(g_callsAfterDelete.load(), 0);
}

TEST_F(BrushStoreTest, DeletedBrushesAndPackagesLeaveNoWrapperReachingThem)
{
    FakePackage* pkg = lib->addPackage(QStringLiteral("pkg"));
    FakeBrush* a = lib->addBrush(pkg, QStringLiteral("a"));
    FakeBrush* b = lib->addBrush(pkg, QStringLiteral("b"));
    FakeBrush* c = lib->addBrush(lib->addPackage(QStringLiteral("other")), QStringLiteral("c"));

    BrushModel* ma = bm->getBrushById(QStringLiteral("a"), 0);
    ASSERT_EQ(ma, bm->getBrushById(QStringLiteral("a"), 0)); // one object per id
    QPointer<BrushModel> ga(ma);
    QPointer<BrushModel> gb(bm->getBrushModel(b));
    QPointer<BrushModel> gc(bm->getBrushModel(c));
    QPointer<BrushPackage> gp(bm->getBrushPackage(pkg));

    ASSERT_TRUE(bm->deleteBrush(ma));
    ASSERT_TRUE(a->deleted);
    // Still alive for a QML binding evaluating it, but inert.
    ASSERT_FALSE(ga.isNull());
    EXPECT_EQ(ga->getInternalBrush(), nullptr);
    EXPECT_EQ(ga->width(), 0.0f);
    ga->setWidth(3.0f);
    bm->setCurrentBrush(ga);
    EXPECT_EQ(lib->setCurrentCalls, 0);
    EXPECT_FALSE(bm->deleteBrush(ga));
    EXPECT_FALSE(bm->queryBrushIds({}).contains(QStringLiteral("a")));

    // The package takes its brush b with it; c in another package stays.
    ASSERT_TRUE(bm->deletePkg(gp));
    EXPECT_TRUE(b->deleted);
    EXPECT_EQ(gb->getInternalBrush(), nullptr);
    EXPECT_EQ(gp->getInternalPackage(), nullptr);
    EXPECT_EQ(bm->queryBrushIds({}), QStringList{QStringLiteral("c")});
    EXPECT_FALSE(bm->moveBrush(gb, gp));
    EXPECT_FALSE(bm->exportUserBrushes({gb.data()}, QStringLiteral("x")));
    EXPECT_EQ(bm->getWidth1(gb, false, 0), 0.0f);
    bm->setBrushWidth(gb, 10, 0, false);
    EXPECT_EQ(g_callsAfterDelete.load(), 0);

    // Released later, once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ga.isNull());
    EXPECT_TRUE(gb.isNull());
    EXPECT_TRUE(gp.isNull());
    EXPECT_FALSE(gc.isNull());
    EXPECT_EQ(gc->getInternalBrush(), c);
}

TEST_F(BrushStoreTest, DeletePkgIfEmpty)
{
    FakePackage* full = lib->addPackage(QStringLiteral("full"));
    lib->addBrush(full, QStringLiteral("x"));
    FakePackage* empty = lib->addPackage(QStringLiteral("empty"));
    EXPECT_FALSE(bm->deletePkgIfEmpty(nullptr));
    EXPECT_FALSE(bm->deletePkgIfEmpty(bm->getBrushPackage(full)));
    QPointer<BrushPackage> model(bm->getBrushPackage(empty));
    QStringList removed;
    auto conn = QObject::connect(bm, &BrushManager::packageRemoved, bm, [&](QString id) { removed << id; });
    EXPECT_TRUE(bm->deletePkgIfEmpty(model));
    QObject::disconnect(conn);
    EXPECT_EQ(removed, QStringList{QStringLiteral("empty")});
    EXPECT_EQ(bm->getBrushPackageById(QStringLiteral("empty")), nullptr);
    EXPECT_FALSE(bm->deletePkgIfEmpty(model));
    EXPECT_EQ(g_callsAfterDelete.load(), 0);
}

TEST_F(BrushStoreTest, WidthsStayFiniteForDegenerateBrushes)
{
    BrushModel* zero = modelWith(QStringLiteral("zero"), 0.0f, 0.0f, 40.0f, 0.0f);
    BrushModel* negative = modelWith(QStringLiteral("neg"), -1.0f, 2.0f, 40.0f, 0.0f);
    auto* detached = new BrushModel(bm);
    for (BrushModel* m : {zero, negative, detached, static_cast<BrushModel*>(nullptr)}) {
        SCOPED_TRACE(m ? m->brushId().toStdString() : std::string("null"));
        for (float v : {bm->getMaxWidth1(m, 0), bm->getBruWMax(m), bm->getBrushWScale(m, 0), bm->getWidth1(m, true, 0),
                        bm->getWidth1(m, false, 0), bm->getBrushWMaxScale(m, 0)}) {
            EXPECT_TRUE(std::isfinite(v)) << v;
        }
        bm->setBrushWScale(m, false, 100.0f, 0);
        bm->setBrushWidth(m, 100.0f, 0, false);
        bm->setBrushWidth(m, std::nanf(""), 0, false);
        if (m && m->getInternalBrush()) {
            EXPECT_TRUE(std::isfinite(m->bruWScale()));
            EXPECT_EQ(m->width(), 100.0f);
        }
    }
    EXPECT_EQ(bm->getMaxWidth1(zero, 0), 0.0f);
    EXPECT_EQ(bm->getBrushWScale(nullptr, 0), 0.0f);
    EXPECT_EQ(bm->getBrushWMaxScale(nullptr, 0), 10.0f);
    delete detached;
}

TEST_F(BrushStoreTest, WidthScaleConversions)
{
    BrushModel* fine = modelWith(QStringLiteral("fine"), 0.01f, 2.0f);
    EXPECT_FLOAT_EQ(bm->getMaxWidth1(fine, 0), 500.0f);
    BrushModel* wide = modelWith(QStringLiteral("wide"), 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(bm->getMaxWidth1(wide, 0), 1000.0f);
    bm->setBrushWidth(wide, 750.0f, 0, false);
    EXPECT_FLOAT_EQ(wide->bruWScale(), 0.75f);
    EXPECT_FLOAT_EQ(wide->width(), 750.0f);
    EXPECT_FLOAT_EQ(bm->getWidth1(wide, false, 0), 750.0f);
    bm->setBrushWScale(wide, false, 5000.0f, 0);
    EXPECT_FLOAT_EQ(wide->bruWScale(), 1.0f);
    bm->setBrushWScale(wide, false, -5.0f, 0);
    EXPECT_FLOAT_EQ(wide->bruWScale(), 0.0f);

    // An unset maximum scale is written as 1.0 the first time it is used.
    BrushModel* unset = modelWith(QStringLiteral("unset"), 0.25f, 0.0f, 250.0f, 0.0f);
    EXPECT_FLOAT_EQ(bm->getMaxWidth1(unset, 0), 500.0f);
    EXPECT_FLOAT_EQ(unset->bruWMaxScale(), 1.0f);
    EXPECT_FLOAT_EQ(bm->getBrushWScale(unset, 0), 0.5f);

    // The assist brush sizes the width; the main brush gives the scale.
    auto* fb = static_cast<FakeBrush*>(wide->getInternalBrush());
    fb->assist = static_cast<FakeBrush*>(fine->getInternalBrush());
    bm->setBrushWScale(wide, false, 500.0f, 0);
    EXPECT_FLOAT_EQ(bm->getWidth1(wide, true, 0), 250.0f);
    fb->assist = nullptr;
}

TEST_F(BrushStoreTest, BlendTablesAndLookups)
{
    const QList<BrushBlendTypeModel*> brush = bm->getBlendModelList();
    const QList<BrushBlendTypeModel*> layer = bm->getRenderBlendModelList();
    ASSERT_EQ(brush.size(), 15);
    ASSERT_EQ(layer.size(), 32);
    EXPECT_EQ(bm->getBlendModelList(), brush); // built once
    EXPECT_EQ(brush.at(14)->type(), QStringLiteral("heightV2"));
    EXPECT_EQ(brush.at(14)->id(), 14);
    EXPECT_EQ(layer.at(10)->type(), QStringLiteral("Screen"));
    EXPECT_EQ(layer.at(10)->id(), 2);
    EXPECT_EQ(layer.at(10)->name(), QStringLiteral("滤色(屏幕)"));
    EXPECT_EQ(layer.at(31)->id(), 11);
    int separators = 0;
    for (BrushBlendTypeModel* e : layer)
        separators += e->id() == -1 && e->type() == QLatin1String("separator");
    EXPECT_EQ(separators, 5);
    EXPECT_EQ(bm->getBlendModelByType(99), brush.first());
    EXPECT_EQ(bm->getBlendTypeByStr(QStringLiteral("normal")), brush.first());
    EXPECT_EQ(bm->getBlendTypeByStr(QStringLiteral("Overlay"))->id(), 6);
    EXPECT_EQ(bm->getBlendModelByType(7)->name(), QStringLiteral("实色混合"));
}

TEST_F(BrushStoreTest, CachesPresetsAndLastUsedIds)
{
    lib->addPackage(QStringLiteral("p1"));
    lib->addPackage(QStringLiteral("p2"));
    EXPECT_EQ(bm->getCount(0), 2);
    EXPECT_EQ(bm->getCount(5), 2);
    EXPECT_EQ(bm->getPackageList(), bm->getPackageList());
    lib->addBrush(nullptr, QStringLiteral("w1"));
    BrushModel* w1 = bm->getBrushById(QStringLiteral("w1"), 0);
    EXPECT_EQ(bm->queryBrushIds({QStringLiteral("never")}), QStringList());
    EXPECT_EQ(bm->queryBrushIds({}), QStringList{QStringLiteral("w1")});
    bm->setCurrentBrush(w1);
    EXPECT_EQ(bm->getCurrentBrush(), w1);

    // Presets: the first fill's size is kept for every later request.
    EXPECT_EQ(bm->getPresetShapeCount(), 1);
    EXPECT_EQ(bm->getPresetShape(100, 100), bm->getPresetShape(10, 10));
    EXPECT_EQ(bm->getPresetImageByIndex(0, true).size(), QSize(40, 40));
    EXPECT_EQ(bm->getPresetPathByIndex(0, true), QStringLiteral(":/orv/shape0"));
    EXPECT_EQ(bm->getPresetPathByIndex(-1, true), QString());
    EXPECT_EQ(bm->getPresetPathByIndex(99, true), QString());
    EXPECT_FALSE(bm->isCustomShapeTex(QString()));
    EXPECT_FALSE(bm->isCustomShapeTex(QStringLiteral("qrc:/x.png")));
    EXPECT_TRUE(bm->isCustomShapeTex(QStringLiteral("/home/u/shape.png")));

    // The canvas item reads the last-used ids through its hooks.
    const auto& hook = orv::app::OrvPaintView::laterHooks().lastBrushId;
    ASSERT_TRUE(hook);
    bm->setLastBrushId(2, QStringLiteral("my-eraser"));
    bm->setLastBrushId(4, QString());
    bm->setLastBrushId(9, QStringLiteral("ignored"));
    EXPECT_EQ(hook(BRUSH_TYPE_ERASER), QStringLiteral("my-eraser"));
    EXPECT_EQ(hook(BRUSH_TYPE_LEAF), QStringLiteral("R2ccq_HQSe-n0CMgjWIJ3w"));
    EXPECT_EQ(bm->lastBrushIdForTumo(), bm->lastBrushIdForBrush());
    bm->setLastBrushId(2, QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ"));

    // The opacity reset goes to the current brush.
    w1->setAlpha(0.3f);
    orv::app::OrvPaintView::laterHooks().resetCurrentBrushAlpha();
    EXPECT_FLOAT_EQ(w1->alpha(), 1.0f);
}

TEST_F(BrushStoreTest, ServesTheScreensFromQml)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    FakePackage* pkg = lib->addPackage(QStringLiteral("qml-pkg"));
    lib->addBrush(pkg, QStringLiteral("qml-brush"));
    bm->setIsInitBrushCompleted(true);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml 2.15
import orvina 1.0
QtObject {
    property bool ready: BrushManager.isInitBrushCompleted
    property int packages: BrushManager.getPackageList().length
    property string firstPkg: BrushManager.getPackageList()[0].id
    property string blend: BrushManager.getBlendModelByType(99).type
    property int layerModes: BrushManager.getRenderBlendModelList().length
    property var brush: BrushManager.getBrushById("qml-brush", 0)
    property real scale: BrushManager.getDefaultBrushScaleBase()
    property int idCount: BrushManager.brushIds.length
    function pick() { BrushManager.currentBrush = brush }
}
)",
                      QUrl(QStringLiteral("qrc:/brush_store_test.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_TRUE(root->property("ready").toBool());
    EXPECT_EQ(root->property("packages").toInt(), 1);
    EXPECT_EQ(root->property("firstPkg").toString(), QStringLiteral("qml-pkg"));
    EXPECT_EQ(root->property("blend").toString(), QStringLiteral("multiply"));
    EXPECT_EQ(root->property("layerModes").toInt(), 32);
    EXPECT_DOUBLE_EQ(root->property("scale").toDouble(), 500.0);
    QMetaObject::invokeMethod(root.get(), "pick");
    ASSERT_NE(lib->current, nullptr);
    EXPECT_EQ(static_cast<FakeBrush*>(lib->current)->id, QStringLiteral("qml-brush"));
    bm->appendBrushId(QStringLiteral("n1"));
    EXPECT_EQ(root->property("idCount").toInt(), 1);
    // The singleton stays native: the QML engine going away leaves it.
    root.reset();
}

} // namespace

} // namespace brush_store_test
