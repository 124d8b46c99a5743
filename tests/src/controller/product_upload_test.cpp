// Product uploads against a recording object store: what is exported and
// sent under which key, the answer the page gets, progress, size limits,
// failures and cancelling.

#include "component/BrushModel.h"
#include "component/DraftModel.h"
#include "controller/ProductController.h"
#include "controller/ProductUploadSteps.h"

#include "product_fakes.h"
#include "product_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace orv::test::product {
namespace {

using orv::app::BrushModel;
using orv::app::DraftModel;
using orv::app::ProductController;

const QString kCancelledText = QStringLiteral("上传已取消");

// The export steps write a file of a chosen size, or fail, and can run a
// hook first (to cancel at the checkpoint after the export).
class UploadTestProduct : public ProductController {
public:
    qint64 exportBytes = 1000;
    bool exportFails = false;
    std::function<void()> beforeExport;
    QStringList exportedIds;

protected:
    bool exportBrushFile(const QList<BrushModel*>& brushes, const QString& path) override
    {
        for (BrushModel* b : brushes)
            exportedIds << b->brushId();
        return write(path);
    }
    bool exportDraftFile(const QList<DraftModel*>& drafts, const QString& path) override
    {
        for (DraftModel* d : drafts)
            exportedIds << d->getId();
        return write(path);
    }

private:
    bool write(const QString& path)
    {
        if (beforeExport)
            beforeExport();
        if (exportFails)
            return false;
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(exportBytes, 'b')) == exportBytes;
    }
};

// What one upload emits, in order. Every signal must come on the
// controller's own thread, where QML takes it.
class UploadRecorder {
public:
    explicit UploadRecorder(ProductController* c) : controller(c), home(c->thread())
    {
        QObject::connect(c, &ProductController::uploadStart, c, [this] { push(QStringLiteral("start")); },
                         Qt::DirectConnection);
        QObject::connect(
            c, &ProductController::uploadError, c, [this](const QString& m) { push(QStringLiteral("error:") + m); },
            Qt::DirectConnection);
        QObject::connect(
            c, &ProductController::uploadSuccess, c,
            [this](const QJsonArray& d, int type) {
                QMutexLocker lock(&mutex);
                noteThread(QStringLiteral("success"));
                data = d;
                events << QStringLiteral("success:%1").arg(type);
            },
            Qt::DirectConnection);
        QObject::connect(
            c, &ProductController::progressValueChanged, c,
            [this] {
                QMutexLocker lock(&mutex);
                noteThread(QStringLiteral("progress"));
                const int v = controller->progressValue();
                if (progress.isEmpty() || progress.last() != v)
                    progress << v;
            },
            Qt::DirectConnection);
    }
    int ends()
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const QString& e : events)
            if (e.startsWith(QStringLiteral("error:")) || e.startsWith(QStringLiteral("success:")))
                ++n;
        return n;
    }
    bool waitEnds(int count = 1)
    {
        return waitUntil([&] { return ends() >= count; });
    }
    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    QList<int> steps()
    {
        QMutexLocker lock(&mutex);
        return progress;
    }
    QJsonArray answer()
    {
        QMutexLocker lock(&mutex);
        return data;
    }

    ~UploadRecorder()
    {
        EXPECT_TRUE(offThread.isEmpty()) << "sent from another thread: " << offThread.join(", ").toStdString();
    }

    ProductController* controller;
    QThread* home;
    QMutex mutex;
    QStringList events;
    QList<int> progress;
    QJsonArray data;
    QStringList offThread;

private:
    void noteThread(const QString& e)
    {
        if (QThread::currentThread() != home)
            offThread << e;
    }
    void push(const QString& e)
    {
        QMutexLocker lock(&mutex);
        noteThread(e);
        events << e;
    }
};

QJsonObject uploadConfig(const QString& suffix, qint64 maxSize = 0, int space = 1)
{
    return QJsonObject{{QStringLiteral("ossBucket"), 2},     {QStringLiteral("ossScene"), 5},
                       {QStringLiteral("ossType"), 7},       {QStringLiteral("space"), space},
                       {QStringLiteral("maxCount"), 9},      {QStringLiteral("maxSize"), double(maxSize)},
                       {QStringLiteral("folderName"), QStringLiteral("market")},
                       {QStringLiteral("suffix"), suffix}};
}

QVariantList urls(const QStringList& paths)
{
    QVariantList list;
    for (const QString& p : paths)
        list << QVariant(QUrl::fromLocalFile(p));
    return list;
}

class ProductUpload : public ProductTestBase {
protected:
    void SetUp() override
    {
        ProductTestBase::SetUp();
        controller = std::make_unique<UploadTestProduct>();
        recorder = std::make_unique<UploadRecorder>(controller.get());
    }
    void TearDown() override
    {
        // The controller waits for its job; every signal has come by now.
        controller.reset();
        ProductTestBase::TearDown();
    }

    // Ends the controller (waiting for its jobs) so that counts are final.
    void finishJobs() { controller.reset(); }
    // A new controller, store and tmp folder for the next case of a table.
    void fresh()
    {
        controller.reset();
        store->reset();
        QDir(tmpDir()).removeRecursively();
        controller = std::make_unique<UploadTestProduct>();
        recorder = std::make_unique<UploadRecorder>(controller.get());
    }

    // Models over engine stand-ins that live as long as the test.
    QVariantList brushModels(const QList<QPair<QString, QString>>& idNames)
    {
        QVariantList list;
        for (const auto& idName : idNames) {
            m_brushes.push_back(std::make_unique<FieldBrush>(idName.first, idName.second));
            auto* model = new BrushModel(&m_models);
            model->setBrush(m_brushes.back().get());
            list << QVariant::fromValue<QObject*>(model);
        }
        return list;
    }
    QVariantList draftModels(const QList<std::tuple<QString, QString, qint64>>& drafts)
    {
        QVariantList list;
        for (const auto& d : drafts) {
            m_drafts.push_back(std::make_unique<FieldDraft>(std::get<0>(d), std::get<1>(d), std::get<2>(d)));
            auto* model = new DraftModel(&m_models);
            model->setIntervalDraft(m_drafts.back().get());
            list << QVariant::fromValue<QObject*>(model);
        }
        return list;
    }

    QString makeFile(const QString& name, qint64 bytes)
    {
        const QString path = fixture(name);
        EXPECT_TRUE(writeFile(path, QByteArray(bytes, 'f')));
        return path;
    }
    QString makeVideo(const QString& name, const QString& size)
    {
        const QString path = fixture(name);
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=duration=1:size=%1:rate=10").arg(size), QStringLiteral("-pix_fmt"),
             QStringLiteral("yuv420p"), path});
        return path;
    }
    // Writes stored bytes out for ImageMagick.
    QString dump(const StoredObject& o, const QString& name)
    {
        const QString path = fixture(name);
        EXPECT_TRUE(writeFile(path, o.bytes));
        return path;
    }

    std::unique_ptr<UploadTestProduct> controller;
    std::unique_ptr<UploadRecorder> recorder;

private:
    QObject m_models;
    std::vector<std::unique_ptr<FieldBrush>> m_brushes;
    std::vector<std::unique_ptr<FieldDraft>> m_drafts;
};

TEST_F(ProductUpload, AnEmptyConfigurationIsRefusedWithoutAJob)
{
    controller->uploadImage(QJsonObject(), urls({makeFile(QStringLiteral("a.png"), 10)}));
    // Refused on the caller's thread, at once.
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:上传参数错误，请重试")}));
    finishJobs();
    EXPECT_EQ(store->initCount(), 0);
}

// The page names the key's folder and suffix: whatever could reach outside
// its folder or into another key's name is refused before any job.
TEST_F(ProductUpload, AKeyFolderOrSuffixThatCouldEscapeIsRefusedWithoutAJob)
{
    const std::vector<std::pair<QString, QString>> refused = {
        {QStringLiteral("../secret"), QStringLiteral(".png")},
        {QStringLiteral("product/../../v2"), QStringLiteral(".png")},
        {QStringLiteral("/product"), QStringLiteral(".png")},
        {QStringLiteral("product/"), QStringLiteral(".png")},
        {QStringLiteral("prod uct"), QStringLiteral(".png")},
        {QStringLiteral("product//x"), QStringLiteral(".png")},
        {QStringLiteral("product\\x"), QStringLiteral(".png")},
        {QStringLiteral("product"), QStringLiteral("/../x.png")},
        {QStringLiteral("product"), QStringLiteral(".png?x=1")},
        {QStringLiteral("product"), QStringLiteral("png")},
    };
    for (const auto& [folder, suffix] : refused) {
        SCOPED_TRACE((folder + QStringLiteral(" ") + suffix).toStdString());
        const qsizetype before = recorder->seen().size();
        QJsonObject config = uploadConfig(suffix);
        config.insert(QStringLiteral("folderName"), folder);
        controller->uploadImage(config, urls({makeFile(QStringLiteral("a.png"), 10)}));
        EXPECT_EQ(recorder->seen().mid(before),
                  (QStringList{QStringLiteral("start"), QStringLiteral("error:上传参数错误，请重试")}));
    }
    EXPECT_EQ(store->initCount(), 0);
    EXPECT_TRUE(store->stored().isEmpty());

    // Plain folders and suffixes go on.
    const int ended = recorder->ends();
    QJsonObject config = uploadConfig(QStringLiteral("*"));
    config.insert(QStringLiteral("folderName"), QStringLiteral("product/covers-2_a"));
    controller->uploadImage(config, urls({makeFile(QStringLiteral("a.png"), 10)}));
    ASSERT_TRUE(recorder->waitEnds(ended + 1));
    EXPECT_TRUE(recorder->seen().last().startsWith(QStringLiteral("success"))) << recorder->seen().join('|').toStdString();
    finishJobs();
}

TEST_F(ProductUpload, RefusedCredentialsEndTheJob)
{
    store->setRefuseInit(true);
    controller->uploadBrush(uploadConfig(QStringLiteral(".bru")), brushModels({{QStringLiteral("b1"), QStringLiteral("n")}}));
    ASSERT_TRUE(recorder->waitEnds());
    finishJobs();
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:OSS凭证获取失败")}));
    // Regional endpoint, the configured scene.
    EXPECT_EQ(store->inits(), (QList<QPair<bool, int>>{{false, 5}}));
    EXPECT_TRUE(store->stored().isEmpty());
}

TEST_F(ProductUpload, BrushesAndDraftsAreExportedSentAndDescribed)
{
    struct Case {
        const char* name;
        bool brush;
    };
    for (const Case c : {Case{"brushes", true}, Case{"drafts", false}}) {
        SCOPED_TRACE(c.name);
        fresh();
        controller->exportBytes = 70000; // above the small-object class
        if (c.brush)
            controller->uploadBrush(uploadConfig(QStringLiteral(".bru")),
                                    brushModels({{QStringLiteral("b-1"), QStringLiteral("水彩 & 墨")},
                                                 {QStringLiteral("b-2"), QStringLiteral("pen=2")}}));
        else
            controller->uploadDraft(uploadConfig(QStringLiteral(".orv")),
                                    draftModels({{QStringLiteral("d-1"), QStringLiteral("草稿 一"), 5000000000LL},
                                                 {QStringLiteral("d-2"), QStringLiteral("b%20"), 12}}));
        ASSERT_TRUE(recorder->waitEnds());
        const QStringList ids = controller->exportedIds;
        finishJobs();
        EXPECT_EQ(recorder->seen().last(), QStringLiteral("success:%1").arg(c.brush ? 1 : 3));
        EXPECT_EQ(ids, c.brush ? (QStringList{QStringLiteral("b-1"), QStringLiteral("b-2")})
                               : (QStringList{QStringLiteral("d-1"), QStringLiteral("d-2")}));

        const QList<StoredObject> stored = store->stored();
        ASSERT_EQ(stored.size(), 1);
        const StoredObject& o = stored.first();
        EXPECT_EQ(o.bucketKind, 2);
        EXPECT_EQ(o.bytes, QByteArray(70000, 'b'));
        EXPECT_EQ(o.tagging, QStringLiteral("type=7&userId=1024&sizeType=1"));
        const QString suffix = c.brush ? QStringLiteral("\\.bru") : QStringLiteral("\\.orv");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^v2/market/user/1024/\\d{13}") + suffix + QStringLiteral("$"))
                        .match(o.key)
                        .hasMatch())
            << o.key.toStdString();

        const QJsonArray answer = recorder->answer();
        ASSERT_EQ(answer.size(), 1);
        const QJsonObject entry = answer.first().toObject();
        if (c.brush) {
            EXPECT_EQ(entry.value(QStringLiteral("brushPath")).toString(), o.key);
            EXPECT_EQ(entry.value(QStringLiteral("names")).toArray(),
                      (QJsonArray{QStringLiteral("水彩 & 墨"), QStringLiteral("pen=2")}));
            EXPECT_EQ(entry.value(QStringLiteral("brushIds")).toArray(),
                      (QJsonArray{QStringLiteral("b-1"), QStringLiteral("b-2")}));
        } else {
            EXPECT_EQ(entry.value(QStringLiteral("draftPath")).toString(), o.key);
            EXPECT_EQ(entry.value(QStringLiteral("names")).toArray(),
                      (QJsonArray{QStringLiteral("草稿 一"), QStringLiteral("b%20")}));
            EXPECT_EQ(entry.value(QStringLiteral("templateIds")).toArray(),
                      (QJsonArray{QStringLiteral("d-1"), QStringLiteral("d-2")}));
            const QJsonArray sizes = entry.value(QStringLiteral("templateSize")).toArray();
            ASSERT_EQ(sizes.size(), 2);
            EXPECT_EQ(sizes.at(0).toInteger(), 5000000000LL);
            EXPECT_EQ(sizes.at(1).toInteger(), 12);
        }
        // The transfer's reports move the bar up, held below the end until
        // the answer is ready (99); then 100. How many reports come depends
        // on the transfer; the mapping itself is ProgressMapsAndClamps's.
        const QList<int> steps = recorder->steps();
        ASSERT_GE(steps.size(), 3);
        EXPECT_EQ(steps.first(), 0);
        EXPECT_EQ(steps.mid(steps.size() - 2), (QList<int>{99, 100}));
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
    }
}

TEST_F(ProductUpload, SizeLimitsRefuseWithTheLimitInTheText)
{
    struct Case {
        const char* name;
        int kind;
        qint64 maxSize;
        qint64 bytes;
        QString error; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"brush over 1 MB", 1, 1, 1048577, QStringLiteral("文件大小超过限制，最大支持 1MB")},
        {"brush at 1 MB", 1, 1, 1048576, QString()},
        {"draft over 2 MB", 3, 2, 2 * 1048576 + 1, QStringLiteral("草稿文件大小超过限制，最大支持 2MB")},
        {"image over 1 MB", 2, 1, 1048577, QStringLiteral("图片大小超过限制，最大支持 1MB")},
        {"video over 1 MB", 4, 1, 1048577, QStringLiteral("视频大小超过限制，最大支持 1MB")},
        // 0 is 65535 MB.
        {"brush, no limit", 1, 0, 3 * 1048576, QString()},
        // 4096 MB is 2^32 bytes: 32-bit arithmetic would make it 0.
        {"brush at 4096 MB", 1, 4096, 1000, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const QJsonObject config = uploadConfig(QStringLiteral(".bin"), c.maxSize);
        if (c.kind == 1) {
            controller->exportBytes = c.bytes;
            controller->uploadBrush(config, brushModels({{QStringLiteral("b"), QStringLiteral("b")}}));
        } else if (c.kind == 3) {
            controller->exportBytes = c.bytes;
            controller->uploadDraft(config, draftModels({{QStringLiteral("d"), QStringLiteral("d"), 1}}));
        } else {
            const QString file = makeFile(QStringLiteral("big.png"), c.bytes);
            if (c.kind == 2)
                controller->uploadImage(config, urls({file}));
            else
                controller->uploadVideo(config, urls({file}));
        }
        ASSERT_TRUE(recorder->waitEnds());
        finishJobs();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(recorder->seen().last().startsWith(QStringLiteral("success:")));
            EXPECT_EQ(store->stored().size(), 1);
        } else {
            EXPECT_EQ(recorder->seen().last(), QStringLiteral("error:") + c.error);
            EXPECT_TRUE(store->stored().isEmpty());
        }
        EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
    }
}

TEST_F(ProductUpload, ImagesGoAsPngWhileAGifKeepsItsFramesUnderItsOwnKey)
{
    const QString jpg = fixture(QStringLiteral("photo.jpg"));
    const QString gif = fixture(QStringLiteral("moving.gif"));
    const QString png = fixture(QStringLiteral("icon.png"));
    ASSERT_TRUE(run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("40x30"),
                                                QStringLiteral("gradient:red-blue"), jpg}));
    ASSERT_TRUE(run(QStringLiteral("convert"),
                    {QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"), QStringLiteral("20x10"),
                     QStringLiteral("xc:red"), QStringLiteral("xc:blue"), gif}));
    ASSERT_TRUE(run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("16x16"),
                                                QStringLiteral("xc:green"), png}));
    QFile gifFile(gif);
    ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
    const QByteArray gifBytes = gifFile.readAll();

    // "*": each image chooses its own suffix, whatever came before it.
    controller->uploadImage(uploadConfig(QStringLiteral("*"), 0, 2), urls({jpg, gif, png}));
    ASSERT_TRUE(recorder->waitEnds());
    finishJobs();
    ASSERT_EQ(recorder->seen().last(), QStringLiteral("success:2"));

    const QList<StoredObject> stored = store->stored();
    ASSERT_EQ(stored.size(), 3);
    const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".gif"), QStringLiteral(".png")};
    const QList<QSize> sizes{{40, 30}, {20, 10}, {16, 16}};
    const QJsonArray answer = recorder->answer();
    ASSERT_EQ(answer.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^v2/market/public/\\d{13}\\") + suffixes[i] + QStringLiteral("$"))
                        .match(stored[i].key)
                        .hasMatch())
            << stored[i].key.toStdString();
        const QJsonObject entry = answer.at(i).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("url")).toString(), stored[i].key);
        EXPECT_EQ(entry.value(QStringLiteral("imgWidth")).toInt(), sizes[i].width());
        EXPECT_EQ(entry.value(QStringLiteral("imgHeight")).toInt(), sizes[i].height());
    }
    // The photo and the icon went as PNG data; the GIF as it was, both
    // frames kept.
    EXPECT_EQ(identify(dump(stored[0], QStringLiteral("s0")), QStringLiteral("%m %w %h")), QStringLiteral("PNG 40 30"));
    EXPECT_EQ(stored[1].bytes, gifBytes);
    EXPECT_EQ(identify(dump(stored[1], QStringLiteral("s1")), QStringLiteral("%m %n\n")),
              QStringLiteral("GIF 2\nGIF 2"));
    EXPECT_EQ(identify(dump(stored[2], QStringLiteral("s2")), QStringLiteral("%m %w %h")), QStringLiteral("PNG 16 16"));
    EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
}

TEST_F(ProductUpload, AGifUnderAConfiguredPngKeyGoesAsPngData)
{
    const QString gif = fixture(QStringLiteral("moving.gif"));
    ASSERT_TRUE(run(QStringLiteral("convert"),
                    {QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"), QStringLiteral("20x10"),
                     QStringLiteral("xc:red"), QStringLiteral("xc:blue"), gif}));
    controller->uploadImage(uploadConfig(QStringLiteral(".png")), urls({gif}));
    ASSERT_TRUE(recorder->waitEnds());
    finishJobs();
    const QList<StoredObject> stored = store->stored();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].key.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(identify(dump(stored[0], QStringLiteral("s0")), QStringLiteral("%m %w %h")), QStringLiteral("PNG 20 10"));
}

TEST_F(ProductUpload, AnEmptyImageListSucceedsWithAnEmptyAnswer)
{
    controller->uploadImage(uploadConfig(QStringLiteral("*")), QVariantList());
    ASSERT_TRUE(recorder->waitEnds());
    EXPECT_EQ(controller->progressValue(), 100);
    finishJobs();
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("success:2")}));
    EXPECT_TRUE(recorder->answer().isEmpty());
}

TEST_F(ProductUpload, FailuresEndTheJobOnceWithTheirText)
{
    struct Case {
        const char* name;
        int kind;
        int failUpload; // -1: none
        bool exportFails;
        bool missingFile;
        QString error;
        int storedBefore; // objects that stay in the store
    };
    const std::vector<Case> cases = {
        {"brush export", 1, -1, true, false, QStringLiteral("画笔文件导出失败，请检查画笔数据"), 0},
        {"draft export", 3, -1, true, false, QStringLiteral("草稿文件导出失败，请检查草稿数据"), 0},
        {"brush upload", 1, 0, false, false, QStringLiteral("画笔文件上传失败，请检查网络连接"), 0},
        {"draft upload", 3, 0, false, false, QStringLiteral("草稿文件上传失败，请检查网络连接"), 0},
        {"second image upload", 2, 1, false, false, QStringLiteral("图片上传失败，请检查网络连接"), 1},
        {"missing image", 2, -1, false, true, QStringLiteral("图片文件不存在，请重新选择"), 0},
        {"missing video", 4, -1, false, true, QStringLiteral("视频文件不存在，请重新选择"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        store->setFailUpload(c.failUpload);
        controller->exportFails = c.exportFails;
        const QJsonObject config = uploadConfig(QStringLiteral("*"));
        const QString a = makeFile(QStringLiteral("a.png"), 0);
        QImage(8, 8, QImage::Format_RGB32).save(a);
        const QString missing = fixture(QStringLiteral("gone.png"));
        if (c.kind == 1)
            controller->uploadBrush(config, brushModels({{QStringLiteral("b"), QStringLiteral("b")}}));
        else if (c.kind == 3)
            controller->uploadDraft(config, draftModels({{QStringLiteral("d"), QStringLiteral("d"), 1}}));
        else if (c.kind == 2)
            controller->uploadImage(config, urls(c.missingFile ? QStringList{missing} : QStringList{a, a}));
        else
            controller->uploadVideo(config, urls({missing}));
        ASSERT_TRUE(recorder->waitEnds());
        const int progressAtEnd = controller->progressValue();
        finishJobs();
        EXPECT_EQ(recorder->ends(), 1);
        EXPECT_EQ(recorder->seen().last(), QStringLiteral("error:") + c.error);
        EXPECT_EQ(store->stored().size(), c.storedBefore);
        // The bar stays where the failure left it.
        EXPECT_EQ(recorder->steps().last(), progressAtEnd);
        EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
    }
}

TEST_F(ProductUpload, AVideoGoesWithItsThumbnailAsCover)
{
    const QString video = makeVideo(QStringLiteral("clip.mp4"), QStringLiteral("320x240"));
    controller->uploadVideo(uploadConfig(QStringLiteral("*"), 0, 2), urls({video}));
    ASSERT_TRUE(recorder->waitEnds());
    finishJobs();
    ASSERT_EQ(recorder->seen().last(), QStringLiteral("success:4"));
    const QList<StoredObject> stored = store->stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v2/market/public/\\d{13}\\.png$")).match(stored[0].key).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v2/market/public/\\d{13}\\.mp4$")).match(stored[1].key).hasMatch());
    // 320 x 240 fitted into 640 x 360: 480 x 360, JPEG at quality 80.
    EXPECT_EQ(identify(dump(stored[0], QStringLiteral("cover"))), QStringLiteral("480 360 JPEG 80"));
    QFile original(video);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored[1].bytes, original.readAll());
    const QJsonObject entry = recorder->answer().first().toObject();
    EXPECT_EQ(entry.value(QStringLiteral("coverImageUrl")).toString(), stored[0].key);
    EXPECT_EQ(entry.value(QStringLiteral("fileUrl")).toString(), stored[1].key);

    // The cover fills 0..10, the video 10..99, then 100.
    const QList<int> steps = recorder->steps();
    ASSERT_GE(steps.size(), 4);
    EXPECT_EQ(steps.first(), 0);
    EXPECT_EQ(steps.last(), 100);
    EXPECT_TRUE(steps.contains(10));
    EXPECT_TRUE(steps.contains(99));
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
}

TEST_F(ProductUpload, VideoFailuresNameTheirStep)
{
    struct Case {
        const char* name;
        bool realVideo;
        int failUpload;
        QString error;
        int stored;
    };
    const std::vector<Case> cases = {
        // No frame to make a cover from: nothing is sent.
        {"not a video", false, -1, QStringLiteral("视频封面图上传失败，请检查网络连接"), 0},
        {"cover refused", true, 0, QStringLiteral("视频封面图上传失败，请检查网络连接"), 0},
        {"video refused", true, 1, QStringLiteral("视频上传失败，请检查网络连接"), 1},
    };
    const QString video = makeVideo(QStringLiteral("clip.mp4"), QStringLiteral("160x120"));
    const QString fake = makeFile(QStringLiteral("fake.mp4"), 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString noCover = QStringLiteral("error:") + cases.front().error;
        // The player gives the first frame 2 s; on a busy machine that can
        // pass before the frame comes, and a person would send again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            fresh();
            store->setFailUpload(c.failUpload);
            controller->uploadVideo(uploadConfig(QStringLiteral("*")), urls({c.realVideo ? video : fake}));
            ASSERT_TRUE(recorder->waitEnds());
            finishJobs();
            if (!c.realVideo || c.error == cases.front().error || recorder->seen().last() != noCover)
                break;
        }
        EXPECT_EQ(recorder->seen().last(), QStringLiteral("error:") + c.error);
        EXPECT_EQ(store->stored().size(), c.stored);
        EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
    }
}

TEST_F(ProductUpload, TheThumbnailFitsTheFirstFrameIntoTheBox)
{
    struct Case {
        const char* size;
        QString expected;
    };
    for (const Case& c : {Case{"1280x720", QStringLiteral("640 360 JPEG 80")},
                          Case{"240x480", QStringLiteral("180 360 JPEG 80")},
                          Case{"64x36", QStringLiteral("640 360 JPEG 80")}}) {
        SCOPED_TRACE(c.size);
        const QString name = QStringLiteral("v_%1.mp4").arg(QString::fromLatin1(c.size));
        const QString video = makeVideo(name, QString::fromLatin1(c.size));
        // The player gives the first frame 2 s; on a busy machine that can
        // pass before the frame comes, and a person would ask again.
        QString thumb;
        for (int attempt = 0; attempt < 3 && thumb.isEmpty(); ++attempt)
            thumb = controller->getVideoThumbnail(QUrl::fromLocalFile(video).toString());
        EXPECT_EQ(thumb, tmpDir() + QStringLiteral("/video_thumb_v_%1.jpg").arg(QString::fromLatin1(c.size)));
        EXPECT_EQ(identify(thumb), c.expected);
    }
    EXPECT_TRUE(controller->getVideoThumbnail(makeFile(QStringLiteral("noise.mp4"), 4000)).isEmpty());
    EXPECT_TRUE(controller->getVideoThumbnail(fixture(QStringLiteral("absent.mp4"))).isEmpty());
}

// A cancel takes effect at the next checkpoint: a transfer under way runs
// to its end, nothing after it is sent, no answer comes and no temporary
// file stays.
TEST_F(ProductUpload, CancelStopsAtEachCheckpoint)
{
    struct Case {
        const char* name;
        int kind;
        bool duringExport;     // cancel between the export and the transfer
        int cancelAtUpload;    // cancel when this upload starts (-1: none)
        int stored;
    };
    const std::vector<Case> cases = {
        {"after the export, before the transfer", 1, true, -1, 0},
        {"during the brush transfer", 1, false, 0, 1},
        {"during the first of two images", 2, false, 0, 1},
        {"during the video's cover", 4, false, 0, 1},
        {"during the video", 4, false, 1, 2},
    };
    const QString video = makeVideo(QStringLiteral("clip.mp4"), QStringLiteral("160x120"));
    const QString image = fixture(QStringLiteral("i.png"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(image));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        UploadTestProduct* product = controller.get();
        if (c.duringExport)
            product->beforeExport = [product] { product->cancelUpload(); };
        if (c.cancelAtUpload >= 0)
            store->setOnUpload([product, at = c.cancelAtUpload](int index) {
                if (index == at)
                    product->cancelUpload();
            });
        const QJsonObject config = uploadConfig(QStringLiteral("*"));
        if (c.kind == 1)
            controller->uploadBrush(config, brushModels({{QStringLiteral("b"), QStringLiteral("b")}}));
        else if (c.kind == 2)
            controller->uploadImage(config, urls({image, image}));
        else
            controller->uploadVideo(config, urls({video}));
        ASSERT_TRUE(recorder->waitEnds());
        finishJobs();
        EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("error:") + kCancelledText}));
        EXPECT_EQ(store->stored().size(), c.stored);
        EXPECT_TRUE(tmpFiles().isEmpty()) << tmpFiles().join(',').toStdString();
    }
}

// A second upload waits for the first without holding up the caller; a
// cancel then ends both, the waiting one at its start, before it asks for
// credentials.
TEST_F(ProductUpload, ACancelReachesAQueuedUploadAtItsStart)
{
    store->setHoldUploads(true);
    const QJsonObject config = uploadConfig(QStringLiteral(".bru"));
    controller->uploadBrush(config, brushModels({{QStringLiteral("b1"), QStringLiteral("one")}}));
    ASSERT_TRUE(store->waitStarted(1, kWaitMs));
    // Returns at once although the first job holds its transfer.
    controller->uploadBrush(config, brushModels({{QStringLiteral("b2"), QStringLiteral("two")}}));
    EXPECT_EQ(recorder->ends(), 0);
    controller->cancelUpload();
    store->release(2);
    ASSERT_TRUE(recorder->waitEnds(2));
    finishJobs();
    EXPECT_EQ(recorder->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("start"),
                                             QStringLiteral("error:") + kCancelledText,
                                             QStringLiteral("error:") + kCancelledText}));
    EXPECT_EQ(store->initCount(), 1);
    EXPECT_EQ(store->stored().size(), 1);
    EXPECT_TRUE(tmpFiles().isEmpty());
}

TEST(ProductUploadSteps, ProgressMapsAndClampsAndIgnoresEmptyTotals)
{
    using orv::app::product::mapProgress;
    EXPECT_EQ(mapProgress(0, 0, 0, 100, 99), -1);
    EXPECT_EQ(mapProgress(5, -1, 0, 100, 99), -1);
    EXPECT_EQ(mapProgress(50, 100, 0, 100, 99), 50);
    EXPECT_EQ(mapProgress(100, 100, 0, 100, 99), 99);
    EXPECT_EQ(mapProgress(100, 100, 0, 10, 10), 10);
    EXPECT_EQ(mapProgress(50, 100, 10, 90, 99), 55);
    EXPECT_EQ(mapProgress(0, 100, 10, 90, 99), 10);
    // Files past 2 GiB stay in range.
    EXPECT_EQ(mapProgress(3LL << 30, 4LL << 30, 0, 100, 99), 75);
}

TEST(ProductUploadSteps, ConfigurationReadsMissingKeysAsZeroAndLimitsIn64Bits)
{
    using orv::app::product::UploadConfig;
    const UploadConfig empty = UploadConfig::fromJson(QJsonObject{{QStringLiteral("x"), 1}});
    EXPECT_EQ(empty.ossBucket, 0);
    EXPECT_EQ(empty.space, 0);
    EXPECT_TRUE(empty.suffix.isEmpty());
    EXPECT_EQ(empty.limitMb(), 65535);
    EXPECT_EQ(empty.limitBytes(), 65535LL * 1048576LL);
    const UploadConfig big = UploadConfig::fromJson(QJsonObject{{QStringLiteral("maxSize"), 4096}});
    EXPECT_EQ(big.limitBytes(), 4096LL * 1048576LL);
}

} // namespace
} // namespace orv::test::product
