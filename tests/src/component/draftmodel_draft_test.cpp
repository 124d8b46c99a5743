// The draft model over the engine's real draft store in a fresh work root:
// every read goes to the engine, so what the store does elsewhere (rename,
// move, recycle, recover) shows on the next read.
#include "../manager/store_fixture.h"

#include "draftmodel_log.h"

#include "component/DraftModel.h"

#include <DraftEntity.h>
#include <manager/DraftRuntime.h>

#include <OrvFolder.h>

#include <QMetaProperty>
#include <QSignalSpy>
#include <QVariant>

namespace draftmodel_draft_test {

namespace {

using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::test::DebugLineLog;
using orv::test::DraftStoreTest;

QVariant readProperty(const QObject& object, const char* name)
{
    const int index = object.metaObject()->indexOfProperty(name);
    EXPECT_GE(index, 0) << name;
    return index < 0 ? QVariant() : object.metaObject()->property(index).read(&object);
}

TEST(DraftModelUnbound, AnswersNeutralValuesWritesNoLogAndIgnoresEngineWrites)
{
    DraftModel model;
    struct Case {
        const char* property;
        QVariant expected;
    };
    const Case cases[] = {
        {"name", QString()},       {"id", QString()},          {"ownerId", -1},
        {"coverPath", QString()},  {"coverWidth", 0},          {"coverHeight", 0},
        {"time", 0},               {"isFolder", false},        {"ppi", 0},
        {"canvasWidth", 0},        {"canvasHeight", 0},        {"createTime", qint64(0)},
        {"paintTime", qint64(0)},  {"lineCount", qint64(0)},   {"isTouguangtaiOn", false},
        {"size", qint64(0)},       {"parentFolderId", QString()}, {"recycleTime", qint64(0)},
        {"folderName", QString()}, {"wigglydraw", false},      {"isAnimPro", false},
        {"colorSpace", QString()},
    };
    DebugLineLog log;
    for (const Case& c : cases)
        EXPECT_EQ(readProperty(model, c.property), c.expected) << c.property;
    EXPECT_EQ(model.getPath(), QString());
    EXPECT_FALSE(model.isAutoSave());
    EXPECT_EQ(model.getImportedImageCount(), 0);
    EXPECT_EQ(model.getModifyTime(), 0);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();

    QSignalSpy named(&model, &DraftModel::nameChanged);
    model.setName(QStringLiteral("x"));
    EXPECT_EQ(named.count(), 0);
}

TEST_F(DraftStoreTest, DraftModelReadsTheEngineDraftAndLogsTheCountedValues)
{
    orv::drafts::setClock([] { return int64_t(1700000000999); });
    DraftModel* draft = newDraft(QStringLiteral("画布"));
    orv::drafts::setClock({});
    ASSERT_TRUE(draft && draft->getInternalDraft());
    OrvDraft* engine = draft->getInternalDraft();

    DebugLineLog log;
    EXPECT_EQ(draft->getCreateTime(), 1700000000999);
    EXPECT_EQ(draft->getTime(), 1700000000);
    EXPECT_EQ(readProperty(*draft, "time").toInt(), 1700000000);
    EXPECT_EQ(draft->getName(), QStringLiteral("画布"));
    EXPECT_EQ(draft->getId(), engine->getId());
    EXPECT_EQ(draft->getCanvasWidth(), 640);
    EXPECT_EQ(draft->getCanvasHeight(), 480);
    EXPECT_EQ(draft->getPpi(), 300);
    EXPECT_EQ(draft->getColorSpace(), engine->getColorSpace());
    EXPECT_EQ(draft->getCoverWidth(), engine->getCoverWidth());
    EXPECT_EQ(draft->getPath(), engine->getPath());
    EXPECT_EQ(draft->getOwnerId(), engine->getOwnerId());
    EXPECT_EQ(draft->getPaintTime(), engine->getPaintTime());
    EXPECT_EQ(draft->getLineCount(), engine->getLineCount());
    EXPECT_EQ(draft->getModifyTime(), engine->getModifyTime());
    EXPECT_FALSE(draft->isFolder());
    EXPECT_EQ(log.count(QStringLiteral("getCreateTime 1700000000999")), 1);
    EXPECT_EQ(log.count(QStringLiteral("getPpi 300")), 1);
    EXPECT_EQ(log.count(QStringLiteral("getPaintTime ")), 1);
    EXPECT_EQ(log.count(QStringLiteral("getLineCount ")), 1);
}

TEST_F(DraftStoreTest, DraftModelNameGoesToTheEngineAndAnEmptyNameIsKeptOutButAnnounced)
{
    DraftModel* draft = newDraft(QStringLiteral("first"));
    ASSERT_TRUE(draft);
    QSignalSpy named(draft, &DraftModel::nameChanged);
    draft->setName(QString());
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(draft->getInternalDraft()->getName(), QStringLiteral("first"));
    EXPECT_TRUE(draft->setProperty("name", QStringLiteral("second")));
    EXPECT_EQ(named.count(), 2);
    EXPECT_EQ(draft->getInternalDraft()->getName(), QStringLiteral("second"));
    // Another wrapper of the same draft sees the name at once.
    EXPECT_EQ(store->getDraftById(draft->getId())->getName(), QStringLiteral("second"));
}

TEST_F(DraftStoreTest, DraftModelParentFollowsMovesRecycleAndRecoveryWhateverWasStored)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("相册"), root);
    DraftModel* draft = newDraft(QStringLiteral("d"), folder);
    ASSERT_TRUE(folder && draft);
    EXPECT_EQ(draft->getParentFolderId(), folder->getId());
    EXPECT_EQ(draft->getFolderName(), QStringLiteral("相册"));

    QSignalSpy parentSpy(draft, &DraftModel::parentFolderIdChanged);
    QSignalSpy nameSpy(draft, &DraftModel::folderNameChanged);
    QSignalSpy recycleSpy(draft, &DraftModel::recycleTimeChanged);
    draft->setParentFolderId(QString());
    draft->setFolderName(QString());
    draft->setRecycleTime(0);
    EXPECT_EQ(parentSpy.count() + nameSpy.count() + recycleSpy.count(), 0);
    draft->setParentFolderId(QStringLiteral("stored"));
    draft->setParentFolderId(QStringLiteral("stored"));
    draft->setFolderName(QStringLiteral("stored"));
    draft->setRecycleTime(5);
    EXPECT_EQ(parentSpy.count(), 1);
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(recycleSpy.count(), 1);
    // The stored values only make bindings read again.
    EXPECT_EQ(draft->getParentFolderId(), folder->getId());
    EXPECT_EQ(draft->getFolderName(), QStringLiteral("相册"));
    EXPECT_EQ(draft->getRecycleTime(), 0);

    ASSERT_TRUE(store->moveDraft(draft, root));
    EXPECT_EQ(readProperty(*draft, "parentFolderId").toString(), QStringLiteral("__root__"));
    EXPECT_EQ(draft->getFolderName(), root->getName());

    ASSERT_TRUE(store->removeDraft(draft));
    EXPECT_GT(readProperty(*draft, "recycleTime").toLongLong(), 0);
    ASSERT_TRUE(store->recover({draft}, {}));
    EXPECT_EQ(draft->getRecycleTime(), 0);
    EXPECT_EQ(draft->getParentFolderId(), QStringLiteral("__root__"));
}

TEST_F(DraftStoreTest, DraftModelWithAnUnknownParentReportsTheRootOrTheRecycleBin)
{
    DraftModel* draft = newDraft(QStringLiteral("lost"));
    ASSERT_TRUE(draft);
    auto* entity = static_cast<DraftEntity*>(draft->getInternalDraft());
    entity->editInfo([](ExportDraftInfo& info) { info.set_parentfolderid("no-such-folder"); });
    OrvDraftManager* engine = OrvDraftManager::getDraftManager();
    EXPECT_EQ(draft->getParentFolderId(), engine->getRootFolder()->id());
    EXPECT_EQ(draft->getFolderName(), engine->getRootFolder()->name());

    entity->editInfo([](ExportDraftInfo& info) { info.set_recycletime(1234); });
    EXPECT_EQ(draft->getParentFolderId(), engine->getRecyclebinRoot()->id());
    EXPECT_EQ(draft->getFolderName(), engine->getRecyclebinRoot()->name());
    EXPECT_NE(engine->getRecyclebinRoot()->name(), engine->getRootFolder()->name());
}

// The store never frees a draft it handed out, so a model of a draft
// deleted from disk still reads safely.
TEST_F(DraftStoreTest, DraftModelOfADraftDeletedFromDiskStillReadsSafely)
{
    DraftModel* draft = newDraft(QStringLiteral("gone"));
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(store->deleteFromDisk({draft}, {}));
    EXPECT_EQ(store->getDraftById(id), nullptr);
    EXPECT_EQ(draft->getId(), id);
    EXPECT_EQ(draft->getName(), QStringLiteral("gone"));
    EXPECT_FALSE(draft->getParentFolderId().isEmpty());
    EXPECT_GE(draft->getSize(), 0);
}

TEST_F(DraftStoreTest, DraftModelRebindsToAnotherDraftWithoutAnnouncing)
{
    DraftModel* a = newDraft(QStringLiteral("a"));
    DraftModel* b = newDraft(QStringLiteral("b"));
    ASSERT_TRUE(a && b);
    DraftModel model;
    QSignalSpy named(&model, &DraftModel::nameChanged);
    model.setIntervalDraft(a->getInternalDraft());
    EXPECT_EQ(model.getName(), QStringLiteral("a"));
    model.setIntervalDraft(b->getInternalDraft());
    EXPECT_EQ(model.getName(), QStringLiteral("b"));
    EXPECT_EQ(model.getInternalDraft(), b->getInternalDraft());
    EXPECT_EQ(named.count(), 0);
}

} // namespace

} // namespace draftmodel_draft_test
