// Draft packages through the draft store singleton: export and import reach
// the engine and report progress; asynchronous imports run one at a time on
// the pool while the GUI thread goes on serving events.
#include "store_fixture.h"

#include <manager/DraftPackage.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace store_import_test {

namespace {

using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::test::DraftStoreTest;

constexpr int kWaitMs = 20000;

QList<DraftModel*> modelsOf(const QVariant& report)
{
    return report.toList().value(0).value<QList<DraftModel*>>();
}

QString messageOf(const QVariant& report)
{
    return report.toList().value(1).toString();
}

// Holds pool tasks until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // False when the deadline passed first.
    bool pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST_F(DraftStoreTest, ExportedPackageImportsIntoTheListWithProgress)
{
    DraftModel* first = newDraftWithFile(QStringLiteral("one"));
    DraftModel* second = newDraftWithFile(QStringLiteral("two"));
    ASSERT_TRUE(first && second);
    const QString package = outPath(QStringLiteral("two.orv"));
    QSignalSpy exportProgress(store.get(), &orv::app::DraftManager::exportDraftsProgress);
    ASSERT_TRUE(store->exportDrafts({first, second}, package));
    ASSERT_FALSE(exportProgress.isEmpty());
    EXPECT_EQ(exportProgress.last().at(1).toInt(), 2);
    EXPECT_EQ(exportProgress.last().at(2).toInt(), 2);

    DraftFolderModel* target = store->createFolder(QStringLiteral("in"), store->getRootFolder());
    QSignalSpy ready(store.get(), &orv::app::DraftManager::importOrvFileReady);
    QSignalSpy progress(store.get(), &orv::app::DraftManager::importOrvFileProgress);
    store->importOrvFileAsync(package, target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 1; }, kWaitMs));
    const QVariant report = ready.first().first();
    EXPECT_TRUE(messageOf(report).isEmpty()) << messageOf(report).toStdString();
    const QList<DraftModel*> imported = modelsOf(report);
    ASSERT_EQ(imported.size(), 2);

    QStringList listed;
    for (OrvDraft* d : target->getInternalFolder()->subDrafts())
        listed << d->getId();
    for (DraftModel* model : imported) {
        ASSERT_TRUE(model && model->getInternalDraft());
        EXPECT_EQ(model->parent(), store.get());
        EXPECT_TRUE(listed.contains(model->getId()));
        EXPECT_NE(model->getId(), first->getId());
    }
    QStringList names{imported[0]->getName(), imported[1]->getName()};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // Progress arrives before the report, on this thread, up to the whole.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, kWaitMs));
    EXPECT_EQ(progress.last().at(0).toString(), package);
    EXPECT_EQ(progress.last().at(1).toInt(), progress.last().at(2).toInt());

    // The synchronous import gives the same report.
    const QList<QVariant> again = store->importOrvFile(package, nullptr);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].value<QList<DraftModel*>>().size(), 2);
    EXPECT_TRUE(again[1].toString().isEmpty());
}

// The screens' export: the package is written on the pool and the result
// arrives on this thread; a package that cannot be written says so, and an
// existing file in its place is left as it was.
TEST_F(DraftStoreTest, AsynchronousExportWritesThePackageAndReportsOnThisThread)
{
    DraftModel* first = newDraftWithFile(QStringLiteral("one"));
    DraftModel* second = newDraftWithFile(QStringLiteral("two"));
    ASSERT_TRUE(first && second);
    QFile blocker(outPath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("kept");
    blocker.close();

    struct Case {
        const char* label;
        QList<DraftModel*> drafts;
        QString path;
        bool ok;
    };
    const Case cases[] = {
        {"two drafts", {first, second}, outPath(QStringLiteral("pair.orv")), true},
        {"under a file", {first}, outPath(QStringLiteral("file/inside.orv")), false},
        {"no drafts", {}, outPath(QStringLiteral("none.orv")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QSignalSpy ready(store.get(), &orv::app::DraftManager::exportDraftsReady);
        QSignalSpy progress(store.get(), &orv::app::DraftManager::exportDraftsProgress);
        store->exportDraftsAsync(c.drafts, c.path);
        EXPECT_TRUE(ready.isEmpty()) << "the call returns before the package is written";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 1; }, kWaitMs));
        EXPECT_EQ(ready.first().at(0).toString(), c.path);
        EXPECT_EQ(ready.first().at(1).toBool(), c.ok);
        EXPECT_EQ(QFileInfo::exists(c.path), c.ok);
        if (c.ok) {
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.last().at(1).toInt(), int(c.drafts.size()));
        }
    }
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("kept"));

    // The package holds both drafts.
    const QList<QVariant> report = store->importOrvFile(outPath(QStringLiteral("pair.orv")), nullptr);
    EXPECT_EQ(report.value(0).value<QList<DraftModel*>>().size(), 2);
    EXPECT_TRUE(report.value(1).toString().isEmpty()) << report.value(1).toString().toStdString();
}

TEST_F(DraftStoreTest, FailedImportsReportTheEngineError)
{
    QSignalSpy ready(store.get(), &orv::app::DraftManager::importOrvFileReady);
    store->importOrvFileAsync(outPath(QStringLiteral("missing.orv")), nullptr);
    QFile junk(outPath(QStringLiteral("junk.orv")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(500, 'x'));
    junk.close();
    store->importOrvFileAsync(junk.fileName(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, kWaitMs));
    EXPECT_TRUE(modelsOf(ready[0].first()).isEmpty());
    EXPECT_TRUE(messageOf(ready[0].first()).endsWith(orv::package::fileNotFoundText()))
        << messageOf(ready[0].first()).toStdString();
    EXPECT_TRUE(messageOf(ready[0].first()).startsWith(QStringLiteral("0个草稿已导入草稿箱。")));
    EXPECT_TRUE(messageOf(ready[1].first()).contains(QStringLiteral("个草稿导入失败，错误信息：")));
    const QList<QVariant> market = store->importMarketOrvFile(junk.fileName(), nullptr, 7, QStringLiteral("seller"));
    EXPECT_FALSE(market.value(1).toString().isEmpty());
}

TEST_F(DraftStoreTest, SecondImportIsQueuedAndTheGuiThreadKeepsServing)
{
    Gate gate;
    std::mutex orderMutex;
    QStringList order;
    store->setImportRunner([&](const QString& path, OrvFolder*, const std::optional<orv::app::DraftManager::Seller>&,
                               const orv::app::DraftManager::Progress& progress) {
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            order << QStringLiteral("start ") + path;
        }
        ImportOrvResult result;
        if (path == QStringLiteral("first") && !gate.pass())
            result.error = QStringLiteral("gate never opened");
        progress(1, 1);
        result.failCount = 1;
        result.error += path;
        std::lock_guard<std::mutex> lock(orderMutex);
        order << QStringLiteral("end ") + path;
        return result;
    });
    auto started = [&] {
        std::lock_guard<std::mutex> lock(orderMutex);
        return order.size();
    };
    QSignalSpy ready(store.get(), &orv::app::DraftManager::importOrvFileReady);

    store->importOrvFileAsync(QStringLiteral("first"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started() == 1; }, kWaitMs));
    store->importOrvFileAsync(QStringLiteral("second"), nullptr);
    EXPECT_TRUE(store->importRunning());
    EXPECT_EQ(store->queuedImports(), 1);

    // The GUI thread serves timers and queued calls while the first runs.
    bool served = false;
    QTimer::singleShot(0, store.get(), [&] { served = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return served; }, kWaitMs));
    EXPECT_EQ(started(), 1);
    EXPECT_TRUE(ready.isEmpty());

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, kWaitMs));
    EXPECT_EQ(order, (QStringList{QStringLiteral("start first"), QStringLiteral("end first"),
                                  QStringLiteral("start second"), QStringLiteral("end second")}));
    EXPECT_TRUE(messageOf(ready[0].first()).endsWith(QStringLiteral("first")));
    EXPECT_TRUE(messageOf(ready[1].first()).endsWith(QStringLiteral("second")));
    EXPECT_FALSE(store->importRunning());
    EXPECT_EQ(store->queuedImports(), 0);
}

// A bought template goes through the same queue, with its seller; the
// person's own packages name none.
TEST_F(DraftStoreTest, AMarketImportHandsItsSellerToTheImport)
{
    std::mutex sellersMutex;
    QStringList sellers;
    store->setImportRunner([&](const QString& path, OrvFolder*,
                               const std::optional<orv::app::DraftManager::Seller>& seller,
                               const orv::app::DraftManager::Progress&) {
        std::lock_guard<std::mutex> lock(sellersMutex);
        sellers << path + QLatin1Char(' ')
                + (seller ? QString::number(seller->id) + QLatin1Char(' ') + seller->nick : QStringLiteral("none"));
        return ImportOrvResult();
    });
    QSignalSpy ready(store.get(), &orv::app::DraftManager::importOrvFileReady);
    store->importMarketOrvFileAsync(QStringLiteral("bought.orv"), nullptr, 4242, QStringLiteral("卖家"));
    store->importOrvFileAsync(QStringLiteral("own.orv"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, kWaitMs));
    std::lock_guard<std::mutex> lock(sellersMutex);
    EXPECT_EQ(sellers, (QStringList{QStringLiteral("bought.orv 4242 卖家"), QStringLiteral("own.orv none")}));
}

TEST_F(DraftStoreTest, DestroyingTheStoreWaitsForTheRunningImport)
{
    Gate gate;
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    store->setImportRunner([&](const QString&, OrvFolder*, const std::optional<orv::app::DraftManager::Seller>&,
                               const orv::app::DraftManager::Progress& progress) {
        entered = true;
        gate.pass();
        progress(1, 2);
        left = true;
        return ImportOrvResult();
    });
    store->importOrvFileAsync(QStringLiteral("a"), nullptr);
    store->importOrvFileAsync(QStringLiteral("b"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, kWaitMs));
    std::thread opener([&] { gate.open(); });
    store.reset();
    EXPECT_TRUE(left.load());
    opener.join();
    // The progress the task queued for the deleted store goes nowhere.
    QCoreApplication::processEvents();
}

} // namespace

} // namespace store_import_test
