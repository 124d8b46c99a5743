// The file task manager's rules that need no object store: progress from
// task lists, which server paths are accepted, where staging copies go, and
// the refusals of a download before any transfer.
#include "filetask_fixture.h"

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"

#include <OrvEngine.h>

#include <memory>
#include <vector>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFile;
using orv::app::CloudDraftFileTask;
using orv::app::DraftCloudFileTaskManager;
using orv::test::filetask::CloudFileTaskTest;

struct FtrTask {
    qint64 length;
    int status;
    qint64 currentLength;
};

std::vector<std::unique_ptr<CloudDraftFileTask>> ftrTasks(const std::vector<FtrTask>& rows)
{
    std::vector<std::unique_ptr<CloudDraftFileTask>> out;
    for (const FtrTask& row : rows) {
        auto task = std::make_unique<CloudDraftFileTask>();
        task->setFileLength(row.length);
        task->setStatus(row.status);
        task->setCurrentLength(row.currentLength);
        out.push_back(std::move(task));
    }
    return out;
}

TEST(CloudFileTaskRules, ProgressCountsTheBytesOfDoneFilesAndStopsAt99)
{
    struct Case {
        const char* name;
        std::vector<FtrTask> tasks;
        int expected;
    };
    // Done uploads carry their length as currentLength, downloaded files 0:
    // both count, so the value moves whichever direction runs.
    const Case cases[] = {
        {"no task", {}, 0},
        {"nothing done", {{100, 1, 0}, {300, 0, 0}}, 0},
        {"uploads 100 and 300 of 1000 done", {{100, 4, 100}, {300, 4, 300}, {600, 1, 0}}, 40},
        {"downloads 100 and 300 of 1000 done", {{100, 4, 0}, {300, 4, 0}, {600, 1, 0}}, 40},
        {"a failed file counts as not done", {{500, 3, 0}, {500, 4, 500}}, 50},
        {"all done stops at 99", {{100, 4, 100}, {300, 4, 0}}, 99},
        {"only empty files", {{0, 4, 0}, {0, 4, 0}}, 99},
        {"empty files add nothing", {{0, 4, 0}, {1000, 1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = ftrTasks(c.tasks);
        QList<CloudDraftFileTask*> list;
        for (auto& task : owned)
            list.append(task.get());
        EXPECT_EQ(DraftCloudFileTaskManager::computeTaskProgress(list), c.expected);
    }
}

TEST(CloudFileTaskRules, OnlyRelativePathsThatStayInsideAreSafe)
{
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"a.dat", true},          {"layer/b.dat", true},    {"a/..b/c", true},   {"..a", true},
        {"", false},              {"../x", false},          {"a/../../x", false}, {"a/..", false},
        {"/etc/passwd", false},   {"C:/x", false},          {"c:x", false},      {"a\\..\\x", false},
        {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraftCloudFileTaskManager::isSafeRelativePath(QString::fromUtf8(c.path)), c.safe) << c.path;
}

TEST_F(CloudFileTaskTest, StagingPathsFollowTheDraftIdAndRefuseEscapes)
{
    DraftCloudFileTaskManager* tasks = DraftCloudFileTaskManager::instance();
    const QString up = OrvEngine::getTmpDirPath() + QStringLiteral("/upload/draft");
    const QString down = OrvEngine::getTmpDirPath() + QStringLiteral("/download/draft");

    EXPECT_EQ(tasks->getUploadTmpPath(QStringLiteral("D1"), QStringLiteral("/w/drafts/D1/layer/a.dat")),
              up + QStringLiteral("/D1/layer/a.dat"));
    // Without the id the whole path goes below the root.
    EXPECT_EQ(tasks->getUploadTmpPath(QStringLiteral("D1"), QStringLiteral("/w/other/a.dat")),
              up + QStringLiteral("/w/other/a.dat"));

    struct Case {
        const char* localPath;
        QString expected;
    };
    const Case cases[] = {
        {"D1/layer/a.dat", down + QStringLiteral("/D1/layer/a.dat")},
        {"layer/a.dat", down + QStringLiteral("/D1/layer/a.dat")},
        {"D1/../../x.dat", QString()},
        {"../x.dat", QString()},
        {"/etc/x.dat", QString()},
    };
    for (const Case& c : cases) {
        CloudDraftFile file;
        file.setDraftId(QStringLiteral("D1"));
        file.setLocalPath(QString::fromUtf8(c.localPath));
        EXPECT_EQ(tasks->getDownloadTmpPath(&file), c.expected) << c.localPath;
    }

    CloudDraftFile outside;
    outside.setDraftId(QStringLiteral("D1"));
    outside.setLocalPath(QStringLiteral("../../secret"));
    EXPECT_EQ(tasks->getLocalFilePath(&outside, nullptr), QString());
    CloudDraftFile inside;
    inside.setDraftId(QStringLiteral("D1"));
    inside.setLocalPath(QStringLiteral("layer/a.dat"));
    EXPECT_EQ(tasks->getLocalFilePath(&inside, nullptr),
              OrvEngine::getDraftsDirPath() + QStringLiteral("/D1/layer/a.dat"));
    // An id that names the drafts folder itself, or its parent, is no draft.
    for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("./"), QString()}) {
        CloudDraftFile badId;
        badId.setDraftId(id);
        badId.setLocalPath(QStringLiteral("a.dat"));
        EXPECT_EQ(tasks->getLocalFilePath(&badId, nullptr), QString()) << id.toStdString();
        EXPECT_EQ(tasks->getDownloadTmpPath(&badId), QString()) << id.toStdString();
    }
}

// A server path that would leave the draft refuses the whole draft: no task,
// no row, nothing written outside, the failure recorded.
TEST_F(CloudFileTaskTest, ServerPathOutsideTheDraftIsRefused)
{
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("ESC1"));
    cloudDraft.setDownloadVersion(7);
    CloudDraftFile good;
    good.setDraftId(QStringLiteral("ESC1"));
    good.setLocalPath(QStringLiteral("a.dat"));
    good.setCloudPath(QStringLiteral("draft/4242/00000000000000000000000000000000"));
    good.setFileLength(4);
    CloudDraftFile evil;
    evil.setDraftId(QStringLiteral("ESC1"));
    evil.setLocalPath(QStringLiteral("ESC1/../../../../evil.dat"));
    evil.setCloudPath(QStringLiteral("draft/4242/11111111111111111111111111111111"));
    evil.setFileLength(4);

    bool result = true;
    runOnWorker([&] {
        result = DraftCloudFileTaskManager::instance()->downloadDraft(nullptr, &cloudDraft, {&good, &evil}, false, 1);
    });
    EXPECT_FALSE(result);
    EXPECT_FALSE(DraftCloudFileTaskManager::instance()->hasDraftTasks(QStringLiteral("ESC1"), false));
    EXPECT_TRUE(waitForError(QStringLiteral("ESC1"), 43));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task;")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(OrvEngine::getTmpDirPath() + QStringLiteral("/evil.dat")));
    EXPECT_FALSE(QFileInfo::exists(OrvEngine::getTmpDirPath() + QStringLiteral("/download/evil.dat")));
}

// Each transfer is bounded by its file's recorded size, so a record whose
// size is missing (read as 0 for a file that is not empty) or absurd
// refuses the whole draft before anything is fetched.
TEST_F(CloudFileTaskTest, ARecordWithAMissingOrAbsurdSizeIsRefused)
{
    struct Case {
        const char* what;
        qint64 size;
        QString md5;
    };
    const Case cases[] = {
        {"no size for a file that is not empty", 0, QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"a negative size", -16518, QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"a size no draft file has", 64LL * 1024 * 1024 * 1024, QStringLiteral("0123456789abcdef0123456789abcdef")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("SIZE%1").arg(++n);
        CloudDraft cloudDraft;
        cloudDraft.setDraftId(id);
        cloudDraft.setDownloadVersion(3);
        CloudDraftFile file;
        file.setDraftId(id);
        file.setLocalPath(QStringLiteral("a.dat"));
        file.setCloudPath(QStringLiteral("draft/4242/") + c.md5);
        file.setMd5(c.md5);
        file.setFileLength(c.size);
        bool result = true;
        runOnWorker([&] {
            result = DraftCloudFileTaskManager::instance()->downloadDraft(nullptr, &cloudDraft, {&file}, false, 1);
        });
        EXPECT_FALSE(result);
        EXPECT_FALSE(DraftCloudFileTaskManager::instance()->hasDraftTasks(id, false));
        EXPECT_TRUE(waitForError(id, 43, QStringLiteral("云端草稿文件大小无效")));
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task;")), QStringLiteral("0"));
}

TEST_F(CloudFileTaskTest, DownloadOfNoFilesFailsWithTheEmptyListError)
{
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("EMPTY1"));
    bool result = true;
    runOnWorker([&] { result = DraftCloudFileTaskManager::instance()->downloadDraft(nullptr, &cloudDraft, {}, false, 1); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(waitForError(QStringLiteral("EMPTY1"), 43, QStringLiteral("云端草稿文件列表为空")));
    bool nullResult = true;
    runOnWorker([&] { nullResult = DraftCloudFileTaskManager::instance()->downloadDraft(nullptr, nullptr, {}, false, 1); });
    EXPECT_FALSE(nullResult);
}

} // namespace
