// Publishing a work: the cover from the engine view, the uploads, the body
// the server reads back, the crop rule, the wait for the cloud upload and
// the outcome the panel gets.

#include "component/DraftModel.h"
#include "controller/PublishController.h"

#include "product_fakes.h"
#include "product_fixture.h"

#include <OrvEngine.h>
#include <OrvPaint.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orv::test::product {
namespace {

using orv::app::DraftModel;
using orv::app::PublishController;

// The engine view as publishing uses it. Answers come from a thread of its
// own, as the engine's do; every call records the thread it came on.
class PublishFakeView : public OrvPaint {
public:
    ~PublishFakeView() override
    {
        for (std::thread& t : m_threads)
            t.join();
    }
    void render(const RenderState*) override {}

    void exportPublishCoverImage(QString path, bool flag, std::function<void(QString, bool)> done) override
    {
        note();
        {
            QMutexLocker lock(&mutex);
            ++coverCalls;
            coverFlags << flag;
        }
        if (!answerCover)
            return;
        bool ok = coverOk;
        if (ok) {
            QImage image(coverSize, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ok = image.save(path, "JPG", 90);
        }
        later([done, path, ok] { done(path, ok); });
    }
    void getFrames(std::function<void(const QList<IOrvFrame*>&)> callback) override
    {
        note();
        const int n = frames;
        later([callback, n] { callback(QList<IOrvFrame*>(n, nullptr)); });
    }
    QList<IOrvAudioTrackSlice*> getAudioTrackSlices() override
    {
        note();
        return QList<IOrvAudioTrackSlice*>(slices, nullptr);
    }
    QList<QString> getFileListExceptPhotoForShare(bool autoSave) override
    {
        note();
        EXPECT_FALSE(autoSave);
        return shareFiles;
    }

    // Threads the view was called on.
    QList<QThread*> callThreads()
    {
        QMutexLocker lock(&mutex);
        return threads;
    }

    QSize coverSize{3000, 1000};
    bool coverOk = true;
    bool answerCover = true;
    int frames = 12;
    int slices = 1;
    QStringList shareFiles;
    QMutex mutex;
    int coverCalls = 0;
    QList<bool> coverFlags;

private:
    void note()
    {
        QMutexLocker lock(&mutex);
        threads << QThread::currentThread();
    }
    void later(std::function<void()> fn)
    {
        QMutexLocker lock(&mutex);
        m_threads.emplace_back(std::move(fn));
    }
    QList<QThread*> threads;
    std::vector<std::thread> m_threads;
};

class TestPublish : public PublishController {
public:
    using PublishController::setCoverWaitMs;
    OrvPaint* view = nullptr;

protected:
    OrvPaint* paintView() override { return view; }
};

// What one publication emits, in order, all on the controller's own thread.
class PublishRecorder {
public:
    explicit PublishRecorder(PublishController* c) : home(c->thread())
    {
        QObject::connect(c, &PublishController::publishStart, c, [this] { push(QStringLiteral("start")); },
                         Qt::DirectConnection);
        QObject::connect(c, &PublishController::publishSuccess, c, [this] { push(QStringLiteral("success")); },
                         Qt::DirectConnection);
        QObject::connect(
            c, &PublishController::publishError, c, [this](const QString& m) { push(QStringLiteral("error:") + m); },
            Qt::DirectConnection);
    }
    int ends()
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const QString& e : events)
            if (e == QStringLiteral("success") || e.startsWith(QStringLiteral("error:")))
                ++n;
        return n;
    }
    bool waitEnds(int deadlineMs = kWaitMs)
    {
        return waitUntil([this] { return ends() >= 1; }, deadlineMs);
    }
    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return events;
    }

    ~PublishRecorder()
    {
        EXPECT_TRUE(offThread.isEmpty()) << "sent from another thread: " << offThread.join(", ").toStdString();
    }

private:
    void push(const QString& e)
    {
        QMutexLocker lock(&mutex);
        if (QThread::currentThread() != home)
            offThread << e;
        events << e;
    }
    QThread* home;
    QMutex mutex;
    QStringList events;
    QStringList offThread;
};

struct PublishArgs {
    bool noProcess = false;
    QString title = kTrickyText;
};

class ProductPublish : public ProductTestBase {
protected:
    void SetUp() override
    {
        ProductTestBase::SetUp();
        const QString a = fixture(QStringLiteral("share/paint.dat"));
        const QString b = fixture(QStringLiteral("share/brush.dat"));
        ASSERT_TRUE(writeFile(a, QByteArray(300, 'p')));
        ASSERT_TRUE(writeFile(b, QByteArray(120, 'q')));
        view.shareFiles = {a, b};
        make();
    }
    void TearDown() override
    {
        controller.reset();
        PublishController::setCloudUploadQuery({});
        ProductTestBase::TearDown();
    }

    void make()
    {
        controller.reset();
        controller = std::make_unique<TestPublish>();
        controller->view = &view;
        recorder = std::make_unique<PublishRecorder>(controller.get());
    }
    // Ends the controller (waiting for its job) so that counts are final.
    void finishJobs() { controller.reset(); }

    void publish(const PublishArgs& args = {})
    {
        controller->publishWorkPost(&draftModel, QStringLiteral("panel"), 5, QStringLiteral("1"),
                                    QStringLiteral("2026-12-18 10:00:00"), QStringLiteral("0"), QStringLiteral("2"),
                                    QStringLiteral("3"), QVariantList{1, 2}, QVariantList{5},
                                    QVariantList{QStringLiteral("i&=1")}, args.title, args.noProcess);
    }
    void addVideo()
    {
        ASSERT_TRUE(writeFile(controller->videoPath(), QByteArray(90000, 'v')));
        ASSERT_TRUE(controller->existsVideo());
    }
    QJsonObject sentBody()
    {
        EXPECT_TRUE(server->waitForRequests(QStringLiteral("/api/publish/publishWork"), 1));
        const QList<ApiRequest> list = server->requests(QStringLiteral("/api/publish/publishWork"));
        EXPECT_EQ(list.size(), 1);
        if (list.isEmpty())
            return {};
        const ApiRequest& r = list.first();
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(r.header("Content-Type"), QByteArray("text/plain;charset=utf-8"));
        QStringList keys;
        for (const auto& item : r.queryItems())
            keys << item.first;
        QStringList expected = commonKeys();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        // Compact text.
        EXPECT_EQ(r.body, doc.toJson(QJsonDocument::Compact));
        return doc.object();
    }
    static bool matches(const QString& pattern, const QString& text)
    {
        return QRegularExpression(pattern).match(text).hasMatch();
    }

    PublishFakeView view;
    FieldDraft draft{QStringLiteral("draft-7"), QStringLiteral("名"), 1000, 345};
    DraftModel draftModel;
    std::unique_ptr<TestPublish> controller;
    std::unique_ptr<PublishRecorder> recorder;

public:
    ProductPublish() { draftModel.setIntervalDraft(&draft); }
};

TEST(ProductPublishCrop, TheCoverIsCutToTwoToOneAtMost)
{
    struct Case {
        int w, h;
        QSize crop;
    };
    for (const Case& c : {Case{3000, 1000, QSize(2000, 1000)}, Case{2000, 1000, QSize()}, Case{1000, 2000, QSize()},
                          Case{1000, 3000, QSize(1000, 2000)}, Case{2001, 1000, QSize(2000, 1000)},
                          Case{1, 1, QSize()}, Case{1, 3, QSize(1, 2)}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(PublishController::cropFor(c.w, c.h), c.crop);
    }
}

TEST_F(ProductPublish, AWorkGoesWithCoverPackageAndVideoAndTheServerReadsItBack)
{
    addVideo();
    publish();
    ASSERT_TRUE(recorder->waitEnds());
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("success")}));

    const QList<StoredObject> stored = store->stored();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(store->inits(), (QList<QPair<bool, int>>{{false, 1}}));
    const StoredObject& cover = stored[0];
    const StoredObject& package = stored[1];
    const StoredObject& video = stored[2];
    EXPECT_TRUE(matches(QStringLiteral("^v2/work_cover/user/1024/\\d{13}\\.jpg$"), cover.key)) << cover.key.toStdString();
    EXPECT_TRUE(matches(QStringLiteral("^v2/work/user/1024/\\d{13}\\.zip$"), package.key)) << package.key.toStdString();
    EXPECT_TRUE(matches(QStringLiteral("^v2/video/user/1024/\\d{13}\\.mp4$"), video.key)) << video.key.toStdString();
    for (const StoredObject& o : stored)
        EXPECT_EQ(o.bucketKind, 0);
    EXPECT_TRUE(cover.tagging.startsWith(QStringLiteral("type=23&userId=1024&")));
    EXPECT_TRUE(package.tagging.startsWith(QStringLiteral("type=3&userId=1024&")));
    EXPECT_EQ(video.tagging, QStringLiteral("type=3&userId=1024&sizeType=1"));
    EXPECT_EQ(video.bytes, QByteArray(90000, 'v'));

    // The package holds the draft's files under their own names, dated as
    // the engine dates them when times are not kept.
    const QString zipPath = fixture(QStringLiteral("package.zip"));
    ASSERT_TRUE(writeFile(zipPath, package.bytes));
    QByteArray listing;
    ASSERT_TRUE(run(orv::test::python3Program(),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "print(' '.join('%s:%d:%d' % (i.filename, i.file_size, i.date_time[0]) "
                                    "for i in z.infolist()))"),
                     zipPath},
                    &listing));
    EXPECT_EQ(QString::fromUtf8(listing).trimmed(), QStringLiteral("paint.dat:300:2024 brush.dat:120:2024"));

    const QJsonObject body = sentBody();
    const QJsonArray images = body.value(QStringLiteral("images")).toArray();
    ASSERT_EQ(images.size(), 1);
    const QJsonObject image = images.first().toObject();
    EXPECT_EQ(image.value(QStringLiteral("imgPath")).toString(), cover.key);
    EXPECT_EQ(image.value(QStringLiteral("width")).toInt(), 2000);
    EXPECT_EQ(image.value(QStringLiteral("height")).toInt(), 1000);
    EXPECT_EQ(image.value(QStringLiteral("coverWidth")).toInt(), 3000);
    EXPECT_EQ(image.value(QStringLiteral("coverHeight")).toInt(), 1000);
    EXPECT_EQ(image.value(QStringLiteral("crop")).toObject(),
              (QJsonObject{{QStringLiteral("cutX"), 0},
                           {QStringLiteral("cutY"), 0},
                           {QStringLiteral("cutWidth"), 2000},
                           {QStringLiteral("cutHeight"), 1000}}));
    EXPECT_EQ(image.value(QStringLiteral("paintVer")).toInt(), OrvEngine::getPaintVer());
    EXPECT_EQ(image.value(QStringLiteral("cover")).toBool(false), true);
    EXPECT_EQ(image.value(QStringLiteral("totalLineCount")).toInteger(), 345);
    EXPECT_EQ(image.value(QStringLiteral("paintPkgSize")).toInteger(), package.bytes.size());
    EXPECT_EQ(image.value(QStringLiteral("filePath")).toString(), package.key);

    const QJsonArray videos = body.value(QStringLiteral("videos")).toArray();
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos.first().toObject(), (QJsonObject{{QStringLiteral("videoPath"), video.key},
                                                      {QStringLiteral("animFrameCount"), 12},
                                                      {QStringLiteral("hasSound"), true}}));

    const QJsonObject work = body.value(QStringLiteral("work")).toObject();
    EXPECT_EQ(work.value(QStringLiteral("title")).toString(), kTrickyText);
    EXPECT_EQ(work.value(QStringLiteral("targetType")).toInt(), 2);
    EXPECT_EQ(work.value(QStringLiteral("belongs")).toObject(),
              (QJsonObject{{QStringLiteral("factionIds"), QJsonArray{5}},
                           {QStringLiteral("albumIds"), QJsonArray{1, 2}},
                           {QStringLiteral("ideaIds"), QJsonArray{QStringLiteral("i&=1")}}}));
    EXPECT_EQ(work.value(QStringLiteral("noScreenshot")), QJsonValue(QStringLiteral("0")));
    EXPECT_EQ(work.value(QStringLiteral("status")), QJsonValue(QStringLiteral("1")));
    EXPECT_EQ(work.value(QStringLiteral("scheduleTime")), QJsonValue(QStringLiteral("2026-12-18 10:00:00")));
    EXPECT_EQ(work.value(QStringLiteral("recommendType")), QJsonValue(QStringLiteral("2")));
    EXPECT_EQ(work.value(QStringLiteral("recommendStyle")), QJsonValue(QStringLiteral("3")));
    EXPECT_FALSE(work.contains(QStringLiteral("source")));
    EXPECT_FALSE(work.contains(QStringLiteral("factionId")));
    EXPECT_EQ(body.value(QStringLiteral("paintRate")).toObject(), QJsonObject());

    // With a video the engine takes the video path for the cover; every
    // engine call came on the GUI thread.
    EXPECT_EQ(view.coverFlags, QList<bool>{false});
    const QList<QThread*> threads = view.callThreads();
    EXPECT_EQ(threads.size(), 4); // the cover, the files, the sound, the frames
    for (QThread* t : threads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST_F(ProductPublish, WithoutPackageOrVideoOnlyTheCoverIsSent)
{
    view.coverSize = QSize(2000, 1000);
    publish(PublishArgs{true, QString()});
    ASSERT_TRUE(recorder->waitEnds());
    EXPECT_EQ(recorder->seen().last(), QStringLiteral("success"));
    EXPECT_EQ(store->stored().size(), 1);
    EXPECT_FALSE(QFile::exists(controller->sharedDataPath()));

    const QJsonObject body = sentBody();
    const QJsonObject image = body.value(QStringLiteral("images")).toArray().first().toObject();
    EXPECT_FALSE(image.contains(QStringLiteral("crop")));
    EXPECT_EQ(image.value(QStringLiteral("width")).toInt(), 2000);
    EXPECT_EQ(image.value(QStringLiteral("height")).toInt(), 1000);
    EXPECT_EQ(image.value(QStringLiteral("totalLineCount")), QJsonValue(0));
    EXPECT_EQ(image.value(QStringLiteral("paintPkgSize")), QJsonValue(0));
    EXPECT_EQ(image.value(QStringLiteral("filePath")), QJsonValue(QString()));
    EXPECT_EQ(body.value(QStringLiteral("videos")).toArray(), QJsonArray());
    EXPECT_EQ(body.value(QStringLiteral("work")).toObject().value(QStringLiteral("title")), QJsonValue(QString()));
    // No video: the engine's other rendering path.
    EXPECT_EQ(view.coverFlags, QList<bool>{true});
}

// The outcome comes from the envelope: a failing one is an error with the
// server's message, and a publish is never sent twice.
TEST_F(ProductPublish, TheServersAnswerDecidesTheOutcome)
{
    struct Case {
        const char* name;
        QJsonObject answer; // empty: the route's own
        QString expected;
    };
    const std::vector<Case> cases = {
        {"accepted", {}, QStringLiteral("success")},
        {"refused in the envelope",
         QJsonObject{{QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0},
                                                         {QStringLiteral("msg"), QStringLiteral("标题含敏感词")},
                                                         {QStringLiteral("data"), QJsonValue()}}}},
         QStringLiteral("error:标题含敏感词")},
        {"refused without a message",
         QJsonObject{{QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 3}}}},
         QStringLiteral("error:发布失败，请稍后再试")},
        {"not JSON", QJsonObject{{QStringLiteral("malformed"), true}}, QStringLiteral("error:发布失败，请稍后再试")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->reset());
        if (!c.answer.isEmpty()) {
            QJsonObject answer = c.answer;
            answer.insert(QStringLiteral("path"), QStringLiteral("/api/publish/publishWork"));
            ASSERT_TRUE(server->script(answer));
        }
        make();
        publish();
        ASSERT_TRUE(recorder->waitEnds());
        finishJobs();
        EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), c.expected}));
        EXPECT_EQ(server->requests(QStringLiteral("/api/publish/publishWork")).size(), 1);
    }
}

TEST_F(ProductPublish, AFailedRequestIsReportedOnceAndNotRepeated)
{
    ASSERT_TRUE(server->script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/publish/publishWork")},
                                           {QStringLiteral("status"), 500},
                                           {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0}}}}));
    publish();
    ASSERT_TRUE(recorder->waitEnds());
    finishJobs();
    const QStringList seen = recorder->seen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("error:")));
    EXPECT_GT(seen.last().size(), QStringLiteral("error:").size());
    EXPECT_EQ(server->requests(QStringLiteral("/api/publish/publishWork")).size(), 1);
}

TEST_F(ProductPublish, EachFailingStepEndsTheJobOnceWithItsText)
{
    struct Case {
        const char* name;
        bool refuseInit;
        int failUpload;
        bool noShareFiles;
        QString error;
        int stored;
    };
    const std::vector<Case> cases = {
        {"credentials", true, -1, false, QStringLiteral("OSS凭证获取失败"), 0},
        {"cover upload", false, 0, false, QStringLiteral("封面图上传失败"), 0},
        {"package upload", false, 1, false, QStringLiteral("数据包上传失败"), 1},
        {"video upload", false, 2, false, QStringLiteral("视频文件上传失败"), 2},
        {"no files to pack", false, -1, true, QStringLiteral("数据包生成失败"), 1},
    };
    const QStringList files = view.shareFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->reset());
        store->reset();
        store->setRefuseInit(c.refuseInit);
        store->setFailUpload(c.failUpload);
        view.shareFiles = c.noShareFiles ? QStringList() : files;
        make();
        addVideo();
        publish();
        ASSERT_TRUE(recorder->waitEnds());
        finishJobs();
        EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:") + c.error}));
        EXPECT_EQ(store->stored().size(), c.stored);
        EXPECT_TRUE(server->requests(QStringLiteral("/api/publish/publishWork")).isEmpty());
    }
}

TEST_F(ProductPublish, TheCoverIsMadeOnceAndMadeAgainWhenItsFileIsGone)
{
    const QString first = controller->compressImage(QStringLiteral("ignored"));
    EXPECT_EQ(first, tmpDir() + QStringLiteral("/publish_pic.jpg"));
    EXPECT_EQ(identify(first, QStringLiteral("%w %h %m")), QStringLiteral("3000 1000 JPEG"));
    EXPECT_EQ(controller->compressImage(QString()), first);
    EXPECT_EQ(view.coverCalls, 1);
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_EQ(controller->compressImage(QString()), first);
    EXPECT_EQ(view.coverCalls, 2);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(recorder->seen().isEmpty());
}

TEST_F(ProductPublish, ACoverTheEngineCannotMakeEndsThePublish)
{
    struct Case {
        const char* name;
        bool answer;
        bool ok;
        bool noView;
    };
    for (const Case& c : {Case{"refused", true, false, false}, Case{"never answered", false, false, false},
                          Case{"no view", true, true, true}}) {
        SCOPED_TRACE(c.name);
        make();
        controller->setCoverWaitMs(300);
        view.answerCover = c.answer;
        view.coverOk = c.ok;
        if (c.noView)
            controller->view = nullptr;
        EXPECT_TRUE(controller->compressImage(QString()).isEmpty());
        EXPECT_EQ(recorder->seen(), QStringList{QStringLiteral("error:封面图导出失败")});
        make();
        controller->setCoverWaitMs(300);
        if (c.noView)
            controller->view = nullptr;
        publish();
        ASSERT_TRUE(recorder->waitEnds());
        finishJobs();
        EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:封面图导出失败")}));
        EXPECT_TRUE(store->stored().isEmpty());
    }
}

TEST_F(ProductPublish, APublishWaitsForTheDraftsCloudUpload)
{
    std::atomic<int> asked{0};
    QString askedFor;
    QMutex mutex;
    PublishController::setCloudUploadQuery([&](const QString& id) {
        QMutexLocker lock(&mutex);
        askedFor = id;
        return ++asked <= 3; // busy at the first three looks
    });
    publish();
    ASSERT_TRUE(recorder->waitEnds());
    EXPECT_EQ(recorder->seen().last(), QStringLiteral("success"));
    EXPECT_EQ(asked.load(), 4);
    QMutexLocker lock(&mutex);
    EXPECT_EQ(askedFor, QStringLiteral("draft-7"));
}

TEST_F(ProductPublish, AnUnfinishedCloudUploadStopsThePublishBeforeAnyUpload)
{
    std::atomic<int> asked{0};
    PublishController::setCloudUploadQuery([&](const QString&) {
        ++asked;
        return true;
    });
    publish();
    ASSERT_TRUE(recorder->waitEnds(kWaitMs));
    finishJobs();
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:云端同步未完成，请稍后再试")}));
    // The first look, then one every 500 ms up to 14500 ms.
    EXPECT_EQ(asked.load(), 30);
    EXPECT_EQ(store->initCount(), 0);
    EXPECT_EQ(view.coverCalls, 0);
    EXPECT_TRUE(server->requests(QStringLiteral("/api/publish/publishWork")).isEmpty());
}

TEST_F(ProductPublish, ClosingThePanelDuringTheCloudWaitEndsTheJobQuietly)
{
    PublishController::setCloudUploadQuery([](const QString&) { return true; });
    publish();
    ASSERT_TRUE(waitUntil([&] { return !recorder->seen().isEmpty(); }));
    finishJobs(); // returns although the wait had 15 s to go
    EXPECT_EQ(recorder->seen(), QStringList{QStringLiteral("start")});
    EXPECT_EQ(store->initCount(), 0);
}

TEST_F(ProductPublish, LeftoversOfAnEarlierPanelAreDeleted)
{
    const QString video = controller->videoPath();
    const QString shared = controller->sharedDataPath();
    EXPECT_EQ(video, root() + QStringLiteral("/tmp/publish_video.mp4"));
    EXPECT_EQ(shared, root() + QStringLiteral("/tmp/shared_data.zip"));
    ASSERT_TRUE(writeFile(video, "old"));
    ASSERT_TRUE(writeFile(shared, "old"));
    EXPECT_TRUE(controller->existsVideo());
    make();
    EXPECT_FALSE(QFile::exists(video));
    EXPECT_FALSE(QFile::exists(shared));
    EXPECT_FALSE(controller->existsVideo());
}

} // namespace
} // namespace orv::test::product
