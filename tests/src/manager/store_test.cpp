// The draft store singleton against the engine's real store on a fresh work
// root: each operation reaches the engine, models wrap what it returns, and
// the guards refuse what must not reach it.
#include "store_fixture.h"

#include "main/QmlRegistration.h"

#include "../main/qml_test_util.h"

#include <OrvFolder.h>

#include <QCoreApplication>
#include <QFile>
#include <QQmlEngine>
#include <QTest>
#include <QUrl>

#include <mutex>
#include <thread>

namespace {

using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::test::DraftStoreTest;

bool listsDraft(OrvFolder* folder, const QString& id)
{
    for (OrvDraft* d : folder->subDrafts())
        if (d->getId() == id)
            return true;
    return false;
}

TEST(DraftStoreMessage, ImportMessageOnlyWhenThereIsAnErrorText)
{
    struct Case {
        int imported, failed;
        QString error;
        QString message;
    };
    const Case cases[] = {
        {2, 1, QStringLiteral("E"), QStringLiteral("2个草稿已导入草稿箱。1个草稿导入失败，错误信息：E")},
        {0, 0, QString(), QString()},
        {0, 3, QString(), QString()},
        {12, 0, QString(), QString()},
        {0, 1, QStringLiteral("文件格式不正确或文件已损坏"),
         QStringLiteral("0个草稿已导入草稿箱。1个草稿导入失败，错误信息：文件格式不正确或文件已损坏")},
    };
    for (const Case& c : cases) {
        ImportOrvResult result;
        result.successCount = c.imported;
        result.failCount = c.failed;
        result.error = c.error;
        EXPECT_EQ(orv::app::DraftManager::importMessage(result), c.message) << c.imported << " " << c.failed;
    }
}

TEST_F(DraftStoreTest, FoldersAndDraftsAreCreatedRenamedMovedRemovedAndRecoveredInTheEngineStore)
{
    DraftFolderModel* root = store->getRootFolder();
    ASSERT_TRUE(root && root->getInternalFolder());
    EXPECT_EQ(root->parent(), store.get());

    DraftFolderModel* folder = store->createFolder(QStringLiteral("A"), root);
    ASSERT_TRUE(folder && folder->getInternalFolder());
    EXPECT_EQ(folder->getName(), QStringLiteral("A"));
    OrvFolder* engineFolder = OrvDraftManager::getDraftManager()->getFolderById(folder->getId());
    ASSERT_EQ(engineFolder, folder->getInternalFolder());

    DraftModel* draft = newDraft(QStringLiteral("first"), folder);
    ASSERT_TRUE(draft && draft->getInternalDraft());
    EXPECT_EQ(draft->parent(), store.get());
    EXPECT_TRUE(listsDraft(engineFolder, draft->getId()));

    // A rename through the wrapped engine folder shows in a new query.
    folder->getInternalFolder()->rename(QStringLiteral("B"));
    EXPECT_EQ(store->getFolderById(folder->getId())->getName(), QStringLiteral("B"));

    ASSERT_TRUE(store->moveDraft(draft, root));
    EXPECT_TRUE(listsDraft(root->getInternalFolder(), draft->getId()));
    EXPECT_FALSE(listsDraft(engineFolder, draft->getId()));

    ASSERT_TRUE(store->removeDraft(draft));
    EXPECT_GT(draft->getInternalDraft()->getRecycleTime(), 0);
    EXPECT_FALSE(listsDraft(root->getInternalFolder(), draft->getId()));
    EXPECT_EQ(store->queryTemplateIds({draft->getId()}), QStringList{draft->getId()});

    ASSERT_TRUE(store->recover({draft}, {}));
    EXPECT_EQ(draft->getInternalDraft()->getRecycleTime(), 0);
    EXPECT_TRUE(listsDraft(root->getInternalFolder(), draft->getId()));

    DraftModel* copy = store->copyDraftWithResult(draft, folder);
    ASSERT_TRUE(copy && copy->getInternalDraft());
    EXPECT_NE(copy->getId(), draft->getId());
    EXPECT_TRUE(listsDraft(engineFolder, copy->getId()));
    EXPECT_TRUE(store->copyDrafts({draft, copy}, root));

    const QString path = draft->getInternalDraft()->getPath();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(store->deleteFromDisk({draft}, {}));
    EXPECT_EQ(store->getDraftById(draft->getId()), nullptr);
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(store->removeFolder(folder));
    EXPECT_FALSE(store->getRootFolder()->getSubFolders().contains(nullptr));
    for (DraftFolderModel* sub : store->getRootFolder()->getSubFolders())
        EXPECT_NE(sub->getId(), folder->getId());
    EXPECT_TRUE(store->clearRecyclebin());
    EXPECT_EQ(store->getFolderById(folder->getId()), nullptr);
}

TEST_F(DraftStoreTest, NullSubjectsAndEmptyListsNeverReachTheEngine)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("A"), root);
    DraftModel* draft = newDraft(QStringLiteral("d"), folder);
    ASSERT_TRUE(draft);

    EXPECT_FALSE(store->removeDraft(nullptr));
    EXPECT_FALSE(store->removeFolder(nullptr));
    EXPECT_FALSE(store->copyDraft(nullptr, root));
    EXPECT_FALSE(store->copyDraft(draft, nullptr));
    EXPECT_EQ(store->copyDraftWithResult(draft, nullptr), nullptr);
    EXPECT_FALSE(store->moveDraft(draft, nullptr));
    EXPECT_FALSE(store->moveDraft(nullptr, root));
    EXPECT_EQ(store->rescueDraft(nullptr), nullptr);
    EXPECT_EQ(store->createDraft(nullptr, root), nullptr);
    // Nothing to do counts as done.
    EXPECT_TRUE(store->move({}, {}, root));
    EXPECT_TRUE(store->move({draft}, {}, nullptr));
    EXPECT_TRUE(store->remove({}, {}));
    EXPECT_TRUE(listsDraft(folder->getInternalFolder(), draft->getId()));
    EXPECT_EQ(draft->getInternalDraft()->getRecycleTime(), 0);
    EXPECT_EQ(folder->getInternalFolder()->subDrafts().size(), 1);
}

TEST_F(DraftStoreTest, UnknownIdsGiveNullAndNoModel)
{
    store->getRootFolder();
    const int before = store->children().size();
    EXPECT_EQ(store->getDraftById(QStringLiteral("no-such-draft")), nullptr);
    EXPECT_EQ(store->getFolderById(QStringLiteral("no-such-folder")), nullptr);
    EXPECT_EQ(store->children().size(), before);
    // Find-or-create makes the folder with the given id once.
    DraftFolderModel* made = store->getFolderById(QStringLiteral("N"), QStringLiteral("cloud-1"), nullptr);
    ASSERT_TRUE(made && made->getInternalFolder());
    EXPECT_EQ(made->getId(), QStringLiteral("cloud-1"));
    DraftFolderModel* found = store->getFolderById(QStringLiteral("other"), QStringLiteral("cloud-1"), nullptr);
    EXPECT_EQ(found->getInternalFolder(), made->getInternalFolder());
    EXPECT_EQ(found->getName(), QStringLiteral("N"));
}

TEST_F(DraftStoreTest, TemplateIdsComeInStoreOrderIncludingTheRecycleBin)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), root);
    DraftFolderModel* inner = store->createFolder(QStringLiteral("G"), folder);
    DraftModel* top = newDraft(QStringLiteral("top"));
    DraftModel* mid = newDraft(QStringLiteral("mid"), folder);
    DraftModel* deep = newDraft(QStringLiteral("deep"), inner);
    DraftModel* binned = newDraft(QStringLiteral("binned"));
    DraftModel* other = newDraft(QStringLiteral("other"));
    ASSERT_TRUE(top && mid && deep && binned && other);
    ASSERT_TRUE(store->removeDraft(binned));

    const QStringList asked{binned->getId(), deep->getId(), QStringLiteral("absent"), mid->getId(), top->getId(),
                            top->getId().toUpper()};
    EXPECT_EQ(store->queryTemplateIds(asked),
              (QStringList{top->getId(), mid->getId(), deep->getId(), binned->getId()}));
    EXPECT_TRUE(store->queryTemplateIds({}).isEmpty());
}

TEST_F(DraftStoreTest, AllFolderModelsWalkTheTreeWithoutTheRoot)
{
    EXPECT_TRUE(store->getAllDraftFolderModels().isEmpty());
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* a = store->createFolder(QStringLiteral("A"), root);
    DraftFolderModel* b = store->createFolder(QStringLiteral("B"), a);
    DraftFolderModel* c = store->createFolder(QStringLiteral("C"), root);
    QStringList ids;
    for (DraftFolderModel* model : store->getAllDraftFolderModels())
        ids << model->getId();
    ASSERT_EQ(ids.size(), 3);
    // Both children of the root come before the grandchild.
    EXPECT_EQ(ids.indexOf(b->getId()), 2);
    EXPECT_TRUE(ids.contains(a->getId()) && ids.contains(c->getId()));
}

TEST_F(DraftStoreTest, LocalDraftFoldersAreRealSubDirectoriesByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"b", "a", "c/inner"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("link"))));
    const QString base = QDir(dir.path()).absolutePath();
    EXPECT_EQ(store->localDraftFolders(QUrl::fromLocalFile(dir.path())),
              (QStringList{base + QStringLiteral("/a"), base + QStringLiteral("/b"), base + QStringLiteral("/c")}));
    EXPECT_TRUE(store->localDraftFolders(QUrl(QStringLiteral("http://example.com/drafts"))).isEmpty());
    EXPECT_TRUE(store->localDraftFolders(QUrl()).isEmpty());
}

TEST_F(DraftStoreTest, CreateDraftFromLocalRefusesWhatIsNoDraftFolder)
{
    EXPECT_EQ(store->createDraftFromLocal(QString(), nullptr), nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(store->createDraftFromLocal(dir.filePath(QStringLiteral("missing")), nullptr), nullptr);
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(store->createDraftFromLocal(file.fileName(), nullptr), nullptr);
    EXPECT_EQ(store->createDraftFromLocal(dir.path(), nullptr), nullptr);
}

// A worker asks while the GUI thread waits for it without serving events:
// the answer must not depend on the GUI thread.
TEST_F(DraftStoreTest, WorkerQueriesFinishWhileTheGuiThreadWaitsForThem)
{
    DraftModel* draft = newDraft(QStringLiteral("w"));
    ASSERT_TRUE(draft);
    DraftFolderModel* root = store->getRootFolder();
    DraftModel* fromWorker = nullptr;
    DraftFolderModel* rootFromWorker = nullptr;
    DraftModel* copyFromWorker = nullptr;
    std::thread worker([&] {
        fromWorker = store->getDraftById(draft->getId());
        rootFromWorker = store->getRootFolder();
        copyFromWorker = store->copyDraftWithResult(draft, root);
    });
    worker.join();
    ASSERT_TRUE(fromWorker && rootFromWorker && copyFromWorker);
    EXPECT_EQ(fromWorker->getInternalDraft(), draft->getInternalDraft());
    EXPECT_EQ(rootFromWorker->getInternalFolder(), root->getInternalFolder());
    for (QObject* model : {static_cast<QObject*>(fromWorker), static_cast<QObject*>(rootFromWorker),
                           static_cast<QObject*>(copyFromWorker)}) {
        EXPECT_EQ(model->thread(), store->thread());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->parent() == store.get(); }, 10000));
    }
}

TEST(DraftStoreQml, ScreensListAndCreateThroughTheSingleton)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString oldRoot = OrvEngine::getWorkRootPath();
    orv::paths::setWorkRootPath(root.path());
    orv::paths::createWorkFolders();
    orv::drafts::setGlobalIoPoster([](int64_t, orv::drafts::Job) {});
    Database::getInstance()->onInit();
    ::DraftManager::getInstance()->forgetTree();
    {
        QQmlEngine engine;
        QString errors;
        auto object = orv::test::createQml(engine, R"(
            import QtQml
            import orvina 1.0
            QtObject {
                id: screen
                property QtObject store: DraftManager
                property string importMessage: ""
                property int importedCount: -1
                property Connections listener: Connections {
                    target: DraftManager
                    function onImportOrvFileReady(result) {
                        screen.importedCount = result[0].length
                        screen.importMessage = result[1]
                    }
                }
                function startImport(path) { DraftManager.importOrvFileAsync(path, DraftManager.getRootFolder()) }
                function run() {
                    var root = DraftManager.getRootFolder()
                    var made = DraftManager.createFolder("屏幕", root)
                    var again = DraftManager.getFolderById(made.id)
                    var all = DraftManager.getAllDraftFolderModels()
                    var moved = DraftManager.move([], [], made)
                    return [root.id, again.name, all.length, moved, DraftManager.getDraftById("none") === null,
                            DraftManager.localDraftFolders("https://example.com").length]
                }
            }
        )", &errors);
        ASSERT_TRUE(object) << errors.toStdString();
        EXPECT_EQ(object->property("store").value<QObject*>(), orv::app::DraftManager::instance());
        const QVariantList result = orv::test::callQml(object.get(), "run").toList();
        ASSERT_EQ(result.size(), 6);
        EXPECT_EQ(result[0].toString(), QStringLiteral("__root__"));
        EXPECT_EQ(result[1].toString(), QStringLiteral("屏幕"));
        EXPECT_EQ(result[2].toInt(), 1);
        EXPECT_TRUE(result[3].toBool());
        EXPECT_TRUE(result[4].toBool());
        EXPECT_EQ(result[5].toInt(), 0);

        orv::test::callQml(object.get(), "startImport", {root.filePath(QStringLiteral("missing.orv"))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !object->property("importMessage").toString().isEmpty(); }, 20000));
        EXPECT_EQ(object->property("importedCount").toInt(), 0);
        EXPECT_TRUE(object->property("importMessage").toString().startsWith(QStringLiteral("0个草稿已导入草稿箱。")));
    }
    ::DraftManager::getInstance()->forgetTree();
    orv::drafts::setGlobalIoPoster({});
    orv::paths::setWorkRootPath(oldRoot);
}

} // namespace
