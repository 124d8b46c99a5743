// New drafts made from a picture or a GIF in a real view: the canvas takes
// the picture's size, the pictures land in layers with their copies in the
// photos folder, an sRGB draft keeps a picture's pixels unless the file is
// tagged with another colour space, and the failures say why.
#include "AnimController.h"
#include "AnimServices.h"
#include "AssertsManager.h"
#include "BitmapProvider.h"
#include "ColorSpaceManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "ExportParams.h"
#include "GifMakeData.h"
#include "gif_test_bytes.h"
#include "OrvGifFrame.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayersFrameContentList.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "Track.h"
#include "colour_reference.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "frames_fake_model_test.h"
#include "mutation.h"
#include "view_fixture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <google/protobuf/util/message_differencer.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>

namespace {

using orv::test::kPalette;
using orv::test::makeGif;

QImage draftPatternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 23 % 256, y * 41 % 256, 90, 255));
    }
    // Tagged, so no colour conversion applies whatever an earlier test installed.
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

class DraftOpenImageTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        // The opener's save stores the new draft's row; without the table
        // the save fails and its files are put back.
        Database::getInstance()->onInit();
        savedReserve = OrvGLView::reserveMemory;
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        OrvGLView::reserveMemory = savedReserve;
        drafts.clear();
    }

    DraftEntity* newDraft(const QString& image, const QString& gif)
    {
        NewDraftParams params;
        if (!image.isEmpty())
            params.createFromImages << image;
        params.createFromGif = gif;
        drafts.emplace_back(DraftEntity::createNew(params));
        return drafts.back().get();
    }

    bool open(DraftEntity* draft)
    {
        PaintContext* c = view->context;
        c->draft = draft;
        draft->paintContext = c;
        auto done = std::make_shared<std::atomic<bool>>(false);
        OrvGLView* v = view;
        c->ioThread->post([v, done] {
            v->initDraft_called_by_iothread();
            *done = true;
        });
        return QTest::qWaitFor([&] { return done->load(); }, 120000);
    }

    QString errorText() const { return view->context->errorMessage; }

    QList<LayerOrGroupItem*> layers()
    {
        QList<LayerOrGroupItem*> out;
        runOnRenderThread(view, [&] {
            for (LayerOrGroupItem* item : view->context->layerManager->getItems(0, false))
                out << item;
        });
        return out;
    }

    // The largest channel difference between the layer and the picture.
    int worstDiff(LayerOrGroupItem* item, const QImage& picture)
    {
        int worst = 0;
        runOnRenderThread(view, [&] {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const uint32_t a = canvas->pixelAt(x, y, false);
                    const uint32_t b = picture.pixel(x, y);
                    for (int s = 0; s < 32; s += 8)
                        worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
                }
            }
        });
        return worst;
    }

    QStringList photos(DraftEntity* draft) const
    {
        return QDir(draft->getPhotosDirPath()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<DraftEntity>> drafts;
    std::function<bool(int64_t, int)> savedReserve;
};

} // namespace

TEST_F(DraftOpenImageTest, APictureBecomesACanvasOfItsSizeWithThePictureInOneLayer)
{
    const QImage picture = draftPatternImage(20, 12);
    const QString path = root.filePath("picture.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    DraftEntity* draft = newDraft(path, QString());
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(view->canvasWidth, 20);
    EXPECT_EQ(view->canvasHeight, 12);
    EXPECT_EQ(draft->exportInfo.canvaswidth(), 20);
    EXPECT_EQ(draft->exportInfo.coverheight(), 12);
    EXPECT_EQ(draft->autoDrawData.initcanvaswidth(), 20);
    EXPECT_EQ(draft->autoDrawData.canvasheight(), 12);

    const QList<LayerOrGroupItem*> items = layers();
    ASSERT_EQ(items.size(), 1);
    EXPECT_LE(worstDiff(items[0], picture), 2);

    // The copy in "photos": a hyphenated UUID without extension, the picture.
    const QStringList files = photos(draft);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(files[0])
                    .hasMatch())
        << files[0].toStdString();
    const QString copy = QDir(draft->getPhotosDirPath()).filePath(files[0]);
    EXPECT_EQ(QImage(copy).convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_EQ(view->placePhotoImage.size(), picture.size());
    EXPECT_TRUE(view->mImageOpened);
    // Saved by the opener.
    EXPECT_TRUE(QFileInfo(draft->getFilePath("paint_as.dat")).isFile());
}

TEST_F(DraftOpenImageTest, WithTheJpegSettingTheCopyIsJpegData)
{
    const QString path = root.filePath("picture.png");
    ASSERT_TRUE(draftPatternImage(8, 8).save(path, "PNG"));
    view->savePhotosAsJpeg = true;
    DraftEntity* draft = newDraft(path, QString());
    ASSERT_TRUE(open(draft));
    EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
    const QStringList files = photos(draft);
    ASSERT_EQ(files.size(), 1);
    QImageReader reader(QDir(draft->getPhotosDirPath()).filePath(files[0]));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
}

TEST_F(DraftOpenImageTest, ASmallGifOpensAsLegacyFramesOneLayerPerFrame)
{
    const int w = 4, h = 3;
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < 3; ++f) {
        std::vector<int> px;
        for (int i = 0; i < w * h; ++i)
            px.push_back((i + f) % 4);
        frames.push_back(px);
    }
    const QString path = writeFile("anim.gif", makeGif(w, h, frames, 10));
    auto model = std::make_shared<orv::test::FakeFrameModel>();
    double askedLength = -1;
    runOnRenderThread(view, [&] { view->installLegacyFrameModel(model); });
    callback.gifAnswer = [&askedLength](double length) {
        askedLength = length;
        return false;
    };
    DraftEntity* draft = newDraft(QString(), path);
    ASSERT_TRUE(open(draft));
    EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(view->canvasWidth, w);
    EXPECT_EQ(view->canvasHeight, h);
    // 3 frames in 0.3 s: 10 frames a second, 0.3 s long.
    EXPECT_NEAR(askedLength, 0.3, 1e-9);
    EXPECT_EQ(draft->autoDrawData.gifallframedata().framerate(), 10);
    EXPECT_TRUE(draft->autoDrawData.gifmakeopen());

    const QList<LayerOrGroupItem*> items = layers();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(model->frameCount(), 3);
    EXPECT_EQ(photos(draft).size(), 3);
    for (int f = 0; f < 3; ++f) {
        QImage expected(w, h, QImage::Format_ARGB32);
        for (int i = 0; i < w * h; ++i)
            expected.setPixel(i % w, i / w, kPalette[frames[size_t(f)][size_t(i)]]);
        // Layers bottom to top in frame order.
        EXPECT_LE(worstDiff(items[f], expected), 2) << "frame " << f;
    }
    runOnRenderThread(view, [&] { view->installLegacyFrameModel(nullptr); });
}

TEST_F(DraftOpenImageTest, ASmallGifOpensAsATimelineOneFramePerGifFrame)
{
    const int w = 4, h = 3;
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < 3; ++f) {
        std::vector<int> px;
        for (int i = 0; i < w * h; ++i)
            px.push_back((i + 2 * f) % 4);
        frames.push_back(px);
    }
    const QString path = writeFile("timeline.gif", makeGif(w, h, frames, 10));
    installAnimServices();
    callback.gifAnswer = [](double) { return true; };
    DraftEntity* draft = newDraft(QString(), path);
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_TRUE(draft->isAnimDraft);
    EXPECT_EQ(photos(draft).size(), 3);

    // One layers frame per GIF frame on the first track, frames 0 to 2, each
    // holding that frame's picture.
    QList<LayerOrGroupItem*> frameLayers;
    int frameRate = 0;
    int activeFrame = -1;
    int lists = 0;
    runOnRenderThread(view, [&] {
        AnimController* anim = view->animController.get();
        if (!anim || !anim->activeTrack)
            return;
        frameRate = anim->frameRate;
        activeFrame = anim->activeFrameIndex;
        Track* track = anim->activeTrack;
        for (int i = 0; i < 3; ++i) {
            auto* list = dynamic_cast<LayersFrameContentList*>(track->getFrameContentListAt(i));
            if (!list || !list->rootGroup)
                continue;
            ++lists;
            for (LayerOrGroupItem* item : view->context->layerManager->getItemsFromItem(list->rootGroup)) {
                if (item->layer && item != list->rootGroup)
                    frameLayers << item;
            }
        }
    });
    EXPECT_EQ(frameRate, 10);
    EXPECT_EQ(activeFrame, 0) << "opens on the first frame";
    ASSERT_EQ(lists, 3);
    ASSERT_EQ(frameLayers.size(), 3);
    for (int f = 0; f < 3; ++f) {
        QImage expected(w, h, QImage::Format_ARGB32);
        for (int i = 0; i < w * h; ++i)
            expected.setPixel(i % w, i / w, kPalette[frames[size_t(f)][size_t(i)]]);
        EXPECT_LE(worstDiff(frameLayers[f], expected), 2) << "frame " << f;
    }
}

// However long the GIF, the timeline holds every frame of it, and an
// export takes them all: a 50-second GIF of 100 frames is not cut to the
// first 30 seconds, and a length that is no whole number of seconds still
// ends after the last frame.
struct LongGifCase {
    const char* name;
    int frames;
    int delayCs;
    int rate;
};

void PrintTo(const LongGifCase& c, std::ostream* os) { *os << c.name; }

class DraftOpenLongGifTest : public DraftOpenImageTest, public ::testing::WithParamInterface<LongGifCase> {};

TEST_P(DraftOpenLongGifTest, AGifOpenedAsATimelineKeepsEveryFrameForTheExport)
{
    const LongGifCase& c = GetParam();
    installAnimServices();
    callback.gifAnswer = [](double) { return true; };
    const std::vector<std::vector<int>> pictures(size_t(c.frames), std::vector<int>{1});
    DraftEntity* draft = newDraft(QString(), writeFile(QStringLiteral("long.gif"), makeGif(1, 1, pictures, c.delayCs)));
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    int rate = 0;
    int lastFrame = -1;
    runOnRenderThread(view, [&] {
        AnimController* anim = view->animController.get();
        if (!anim || !anim->activeTrack)
            return;
        rate = anim->frameRate;
        lastFrame = anim->activeTrack->getLastFrameIndex();
    });
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(lastFrame, c.frames - 1);
    std::atomic<int> exported{-1};
    view->context->ioThread->post([&] {
        ExportParams params;
        params.format = QStringLiteral("GIF");
        BitmapProvider source(view->context, false, false, params, 1);
        exported = source.count();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.load() >= 0; }, 60000));
    EXPECT_EQ(exported.load(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DraftOpenLongGifTest,
                         ::testing::Values(LongGifCase{"fiftySeconds", 100, 50, 2},
                                           LongGifCase{"sevenThirdsOfASecond", 7, 33, 3},
                                           LongGifCase{"threeSeconds", 3, 100, 1}),
                         [](const ::testing::TestParamInfo<LongGifCase>& info) { return std::string(info.param.name); });

TEST_F(DraftOpenImageTest, FailedOpeningsSayWhy)
{
    std::vector<std::vector<int>> tooMany(1001, std::vector<int>{1});
    const QString garbage = writeFile("garbage.png", QByteArray("not a picture at all"));
    const QString picture = root.filePath("ok.png");
    ASSERT_TRUE(draftPatternImage(6, 6).save(picture, "PNG"));
    const QString gif = writeFile("ok.gif", makeGif(2, 2, {{0, 1, 2, 3}}, 10));
    const QString longGif = writeFile("long.gif", makeGif(1, 1, tooMany, 2));
    struct Case {
        const char* name;
        QString image;
        QString gif;
        bool noMemory;
        bool timeline;
        QString text;
    };
    const Case cases[] = {
        {"unreadable picture", garbage, {}, false, false, QStringLiteral("加载图片错误！")},
        {"picture without memory", picture, {}, true, false, QStringLiteral("内存不足-3, 加载图片失败!")},
        {"unreadable GIF", {}, garbage, false, false, QStringLiteral("加载图片错误！")},
        {"GIF over the frame limit", {}, longGif, false, false,
         QStringLiteral("GIF图片帧数超过当前系统限制, 无法创建动画画布!")},
        {"GIF without memory", {}, gif, true, false, QStringLiteral("内存不足-3, 加载GIF失败!")},
        {"GIF as a track timeline without memory", {}, gif, true, true,
         QStringLiteral("内存不足-3, 加载GIF失败!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        const bool timeline = c.timeline;
        callback.gifAnswer = [timeline](double) { return timeline; };
        // Only the canvas-sized reservation fails; the opening's probes pass.
        OrvGLView::reserveMemory = [this, c](int64_t size, int count) {
            if (c.noMemory && size < 204800)
                return false;
            return savedReserve(size, count);
        };
        DraftEntity* draft = newDraft(c.image, c.gif);
        ASSERT_NE(draft, nullptr);
        ASSERT_TRUE(open(draft));
        EXPECT_EQ(errorText(), c.text);
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_TRUE(layers().isEmpty());
        EXPECT_TRUE(photos(draft).isEmpty());
    }
}

namespace {

// A picture file and what the sRGB draft made of it must hold.
struct ImportColourCase {
    const char* name;
    QColorSpace space; // invalid: the file names no colour space
    bool converted;    // from Display P3 into the draft's sRGB
    const char* format = "PNG";
    // Chunks put after the PNG's header, as other programs tag their files.
    QByteArray pngChunks = {};
    // Tagged with the engine's own sRGB ICC profile (a Little CMS one).
    bool engineSrgbIcc = false;
};

QByteArray importPngBigEndian32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// One PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray importPngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typed) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return importPngBigEndian32(quint32(data.size())) + typed + importPngBigEndian32(crc ^ 0xFFFFFFFFu);
}

// gAMA of 1/2.2, and cHRM with sRGB's white point and primaries (x, y per
// 100000).
const QByteArray kImportGammaChunk = importPngChunk("gAMA", importPngBigEndian32(45455));
const QByteArray kImportSrgbChromaticitiesChunk =
    importPngChunk("cHRM", importPngBigEndian32(31270) + importPngBigEndian32(32900) + importPngBigEndian32(64000) + importPngBigEndian32(33000)
                         + importPngBigEndian32(30000) + importPngBigEndian32(60000) + importPngBigEndian32(15000) + importPngBigEndian32(6000));

class DraftImportColourTest : public DraftOpenImageTest, public ::testing::WithParamInterface<ImportColourCase> {
protected:
    void SetUp() override
    {
        DraftOpenImageTest::SetUp();
        // The draft's colour space.
        ColorSpaceManager::getInstance()->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));
    }

    // Colour stripes, an everyday blue first, over a few rows.
    static QImage importChart(const QColorSpace& space)
    {
        const QRgb colours[] = {qRgb(68, 148, 214), qRgb(255, 0, 0),   qRgb(0, 200, 0),   qRgb(30, 60, 250),
                                qRgb(200, 40, 120), qRgb(128, 128, 128), qRgb(250, 210, 30), qRgb(255, 255, 255)};
        QImage image(16, 3, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, colours[x / 2]);
        }
        if (space.isValid())
            image.setColorSpace(space);
        return image;
    }

    // The pixels the draft stored in the layer's file, top row first.
    static QImage storedLayer(const QString& path, int width, int height)
    {
        DraftIOHelpder io;
        if (io.openForRead(path) != QLatin1String("orv") || io.width() != width || io.height() != height)
            return {};
        QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        for (;;) {
            DraftSection section = io.readNextSection(io.version());
            if (section.end)
                break;
            if (section.error || !section.data)
                return {};
            // Texture rows count from the bottom.
            for (int r = 0; r < section.h; ++r) {
                const int row = height - 1 - (section.y + r);
                std::memcpy(image.scanLine(row) + section.x * 4, section.data + qsizetype(r) * section.w * 4,
                            size_t(section.w) * 4);
            }
            io.releaseSection(section);
        }
        return image;
    }

    static QByteArray rgbaBytes(const QImage& image)
    {
        const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
        QByteArray bytes;
        for (int y = 0; y < straight.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(straight.constScanLine(y)), straight.width() * 4);
        return bytes;
    }
};

} // namespace

TEST_P(DraftImportColourTest, AnSrgbDraftStoresTheFilesPixelsUnlessThePictureIsTaggedWithAnotherSpace)
{
    const ImportColourCase c = GetParam();
    QColorSpace space = c.space;
    if (c.engineSrgbIcc) {
        space = QColorSpace::fromIccProfile(AssertsManager::read(orv::test::kSrgbProfilePath));
        ASSERT_TRUE(space.isValid());
    }
    const bool png = QByteArray(c.format) == "PNG";
    const QString path = root.filePath(png ? QStringLiteral("picture.png") : QStringLiteral("picture.jpg"));
    if (c.pngChunks.isEmpty()) {
        ASSERT_TRUE(importChart(space).save(path, c.format));
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(importChart(QColorSpace()).save(&buffer, "PNG"));
        // The signature (8 bytes) and the header chunk (25) come first.
        bytes.insert(33, c.pngChunks);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // The file says what the case says, no more.
    QImage file = QImageReader(path).read();
    ASSERT_FALSE(file.isNull());
    if (!c.pngChunks.isEmpty()) {
        // A space of its own, not the named sRGB one.
        ASSERT_TRUE(file.colorSpace().isValid());
        ASSERT_NE(file.colorSpace(), QColorSpace(QColorSpace::SRgb));
    } else {
        ASSERT_EQ(file.colorSpace().isValid(), space.isValid());
        if (space.isValid())
            ASSERT_EQ(file.colorSpace(), space);
    }
    const QByteArray filePixels = rgbaBytes(file);
    QByteArray expected = filePixels;
    if (c.converted) {
        expected = orv::test::lcmsRgbToRgb(orv::test::kP3ProfilePath, orv::test::kSrgbProfilePath, filePixels,
                                           INTENT_PERCEPTUAL);
        ASSERT_GT(orv::test::worstRgbDifference(expected, filePixels), 20) << "the conversion shows";
    }

    DraftEntity* draft = newDraft(path, QString());
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    const QList<LayerOrGroupItem*> items = layers();
    ASSERT_EQ(items.size(), 1);
    const QString layerFile = draft->folderPath + QStringLiteral("/layers/") + items[0]->getId();
    QImage stored;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            stored = storedLayer(layerFile, file.width(), file.height());
            return !stored.isNull();
        },
        30000))
        << layerFile.toStdString();
    ASSERT_FALSE(stored.isNull());
    const QByteArray storedPixels = rgbaBytes(stored);
    if (c.converted) {
        EXPECT_LE(orv::test::worstRgbDifference(storedPixels, expected), 2);
    } else {
        EXPECT_EQ(storedPixels, filePixels) << "first pixel " << int(uchar(storedPixels[0])) << ","
                                            << int(uchar(storedPixels[1])) << "," << int(uchar(storedPixels[2]));
    }
    // The draft keeps the file's own pixels for replay.
    const QStringList copies = photos(draft);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(rgbaBytes(QImage(QDir(draft->getPhotosDirPath()).filePath(copies[0]))), filePixels);
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, DraftImportColourTest,
    ::testing::Values(ImportColourCase{"Untagged", QColorSpace(), false},
                      ImportColourCase{"Srgb", QColorSpace(QColorSpace::SRgb), false},
                      ImportColourCase{"DisplayP3", QColorSpace(QColorSpace::DisplayP3), true},
                      ImportColourCase{"GammaOnlyPng", QColorSpace(), false, "PNG", kImportGammaChunk},
                      ImportColourCase{"GammaAndSrgbChromaticitiesPng", QColorSpace(), false, "PNG",
                                       kImportGammaChunk + kImportSrgbChromaticitiesChunk},
                      ImportColourCase{"SrgbIccJpeg", QColorSpace(), false, "JPEG", {}, true}),
    [](const ::testing::TestParamInfo<ImportColourCase>& i) { return std::string(i.param.name); });

namespace {

// ImageMagick's own tools, which make and read the GIFs of the tests below.
bool gifMagick(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("convert"), args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

QString gifIdentify(const QString& format, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), format, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromLatin1(p.readAllStandardOutput());
}

// Frame f of the test GIF: a transparent canvas with an opaque block and a
// half-transparent-free edge of its own colour, so frames differ everywhere.
QImage gifSourceFrame(int f, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb colours[] = {qRgb(220, 30, 40), qRgb(20, 180, 60), qRgb(40, 60, 230)};
    for (int y = 2 + f; y < h - 2; ++y)
        for (int x = 1 + 2 * f; x < w - 3 + f; ++x)
            image.setPixel(x, y, colours[f]);
    image.setPixel(0, 0, qRgb(250, 250, 250));
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

// Channels of two pixels as the layer (premultiplied, read back) and a
// picture hold them; fully transparent pixels match whatever their colour.
int gifPixelDiff(uint32_t a, QRgb b)
{
    if (((a >> 24) & 0xFF) == 0 && qAlpha(b) == 0)
        return 0;
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return worst;
}

} // namespace

TEST_F(DraftOpenImageTest, AGifMadeByImageMagickOpensAsAFrameListWithItsFrames)
{
    const int w = 20, h = 16;
    QStringList args{QStringLiteral("-dispose"), QStringLiteral("Background")};
    const int delays[] = {10, 20, 30};
    for (int f = 0; f < 3; ++f) {
        const QString png = root.filePath(QStringLiteral("src-%1.png").arg(f));
        ASSERT_TRUE(gifSourceFrame(f, w, h).save(png, "PNG"));
        args << QStringLiteral("-delay") << QString::number(delays[f]) << png;
    }
    const QString gif = root.filePath("magick.gif");
    args << QStringLiteral("-loop") << QStringLiteral("0") << gif;
    ASSERT_TRUE(gifMagick(args));
    ASSERT_EQ(gifIdentify(QStringLiteral("%T,"), gif), QStringLiteral("10,20,30,"));
    // ImageMagick's own reading of every frame, disposal applied.
    ASSERT_TRUE(gifMagick({gif, QStringLiteral("-coalesce"), root.filePath("coalesced-%d.png")}));

    callback.gifAnswer = [](double) { return false; };
    DraftEntity* draft = newDraft(QString(), gif);
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(view->canvasWidth, w);
    EXPECT_EQ(view->canvasHeight, h);

    GifMakeData* model = view->context->gifMakeData;
    ASSERT_NE(model, nullptr);
    const QList<LayerOrGroupItem*> items = layers();
    ASSERT_EQ(items.size(), 3);
    QList<GifFrameData> frames;
    runOnRenderThread(view, [&] {
        for (GifFrameData* f : model->getAllFrameData())
            frames << *f;
    });
    ASSERT_EQ(frames.size(), 3);
    // The list keeps one rate: three frames in 0.6 s are 5 a second.
    EXPECT_EQ(model->allFrameData.framerate(), 5);
    EXPECT_EQ(draft->autoDrawData.gifallframedata().framerate(), 5);
    EXPECT_EQ(model->allFrameData.selframeid(), frames[0].id());
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        // Frame f shows layer f alone.
        const auto& map = frames[f].allvislayersinfo();
        for (int i = 0; i < 3; ++i) {
            const auto it = map.find(items[i]->getId().toStdString());
            EXPECT_EQ(it != map.end() && it->second.visible(), i == f) << "layer " << i;
        }
        const QImage magick = QImage(root.filePath(QStringLiteral("coalesced-%1.png").arg(f)))
                                  .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(magick.size(), QSize(w, h));
        const QImage source = gifSourceFrame(f, w, h);
        int worstMagick = 0, worstSource = 0;
        runOnRenderThread(view, [&] {
            OrvCanvas* canvas = items[f]->layer->getCanvas(false);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t a = canvas->pixelAt(x, y, false);
                    worstMagick = std::max(worstMagick, gifPixelDiff(a, magick.pixel(x, y)));
                    worstSource = std::max(worstSource, gifPixelDiff(a, source.pixel(x, y)));
                }
            }
        });
        // Few colours: the GIF's palette holds them exactly.
        EXPECT_LE(worstMagick, 2);
        EXPECT_LE(worstSource, 2);
    }
}

TEST_F(DraftOpenImageTest, CorruptGifsAreRefusedWithAClearErrorAndNoDraft)
{
    const QString good = writeFile("good.gif", makeGif(4, 3, {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0}}, 10));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Header, screen, the four colours, the control extension, then the
    // image descriptor: its LZW size byte at 43, its first data block at 44.
    ASSERT_EQ(quint8(bytes[33]), 0x2C);
    QByteArray huge = bytes;
    huge[6] = char(0xFF), huge[7] = char(0xFF), huge[8] = char(0xFF), huge[9] = char(0xFF);
    QByteArray badCodes = bytes;
    for (int i = 45; i < 45 + quint8(bytes[44]); ++i)
        badCodes[i] = char(0xFF); // code 7 before any table entry exists
    const QString damaged = QStringLiteral("GIF图片已损坏, 加载GIF失败!");
    struct Case {
        const char* name;
        QByteArray file;
        QString text;
    };
    const Case cases[] = {
        {"cut inside the second frame", bytes.left(bytes.size() - 6), damaged},
        {"cut before the trailer", bytes.left(bytes.size() - 1), damaged},
        {"a huge logical screen", huge, QStringLiteral("系统不支持当前草稿尺寸")},
        {"bad LZW codes", badCodes, damaged},
    };
    callback.gifAnswer = [](double) { return false; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        DraftEntity* draft = newDraft(QString(), writeFile(QStringLiteral("bad.gif"), c.file));
        ASSERT_TRUE(open(draft));
        EXPECT_EQ(errorText(), c.text);
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_TRUE(layers().isEmpty());
        EXPECT_TRUE(photos(draft).isEmpty());
        EXPECT_EQ(view->context->gifMakeData->frameCount(), 0);
    }
    // The intact file opens.
    view->context->errorMessage.clear();
    ASSERT_TRUE(open(newDraft(QString(), good)));
    EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(view->context->gifMakeData->frameCount(), 2);
}

TEST_F(DraftOpenImageTest, AFrameListDraftComesBackWithItsFramesAfterSavingAndReopening)
{
    std::vector<std::vector<int>> pictures;
    for (int f = 0; f < 4; ++f)
        pictures.push_back(std::vector<int>(6, f % 4));
    callback.gifAnswer = [](double) { return false; };
    DraftEntity* draft = newDraft(QString(), writeFile("four.gif", makeGif(3, 2, pictures, 25)));
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    // Edits of the list: the first frame goes, the last moves to the front,
    // the second frame now is selected, and the cover is the last.
    GifAllFrameData expected;
    runOnRenderThread(view, [&] {
        GifMakeData* model = view->context->gifMakeData;
        const QList<GifFrameData*> all = model->getAllFrameData();
        ASSERT_EQ(all.size(), 4);
        view->deleteFrame(0, all[0]->id(), 1, true);
        view->moveFrame(0, 2, 0, false, true);
        view->selectLegacyFrame(model->getFrameDataAt(1)->id());
        view->legacyFrames->setCoverPos(2);
        ASSERT_TRUE(view->copyLegacyFrames(&expected));
    });
    ASSERT_EQ(expected.datas_size(), 3);
    auto saved = std::make_shared<std::atomic<int>>(-1);
    OrvGLView* v = view;
    view->context->ioThread->post([v, saved] { *saved = v->saveDraft_called_by_iothread(false, true, true) ? 1 : 0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved->load() >= 0; }, 60000));
    ASSERT_EQ(saved->load(), 1) << errorText().toStdString();

    // A new view, as when the draft is opened again later.
    const QString folder = QFileInfo(draft->folderPath).fileName();
    const ExportDraftInfo info = draft->infoSnapshot();
    host.reset();
    host = std::make_unique<orv::test::ViewHostItem>(&callback);
    host->setParentItem(window()->contentItem());
    host->setSize(window()->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
    view = host->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
    drafts.emplace_back(DraftEntity::fromFolderInfo(folder, info));
    DraftEntity* again = drafts.back().get();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(open(again));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    GifAllFrameData restored;
    int live = 0;
    int nextId = 0;
    runOnRenderThread(view, [&] {
        ASSERT_TRUE(view->copyLegacyFrames(&restored));
        live = int(view->context->gifMakeData->getFrames().size());
        nextId = view->context->gifMakeData->nextFrameId;
    });
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(restored, expected))
        << restored.DebugString() << "\nexpected\n" << expected.DebugString();
    EXPECT_EQ(live, 3);
    int largest = 0;
    for (const GifFrameData& f : expected.datas())
        largest = std::max(largest, f.id());
    EXPECT_EQ(nextId, largest + 1);
    EXPECT_EQ(layers().size(), 4);
}

TEST_F(DraftOpenImageTest, APictureAskedForAsTheViewClosesIsNeverDelivered)
{
    callback.gifAnswer = [](double) { return false; };
    ASSERT_TRUE(open(newDraft(QString(), writeFile("two.gif", makeGif(2, 2, {{0, 1, 2, 3}, {3, 2, 1, 0}}, 10)))));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    auto calls = std::make_shared<std::atomic<int>>(0);
    OrvGifFrame* frame = nullptr;
    runOnRenderThread(view, [&] {
        frame = view->context->gifMakeData->getFrames().value(1);
        ASSERT_NE(frame, nullptr);
        // Queued behind this job; the view closes before it runs.
        frame->getThumbImage([calls](QImage&) { ++*calls; });
        view->markClosing();
    });
    // The teardown drains the async-call thread: a delivery would be done.
    host.reset();
    view = nullptr;
    EXPECT_EQ(calls->load(), 0);
}

// Mutants of pictures and GIFs of our own, opened as new drafts: each
// opens with its pictures, or fails with a message and leaves no layer and
// no photo behind.
class DraftOpenImageMutationTest : public DraftOpenImageTest {
protected:
    orv::test::mutation::Answer openMutant(const QByteArray& bytes, const QString& name, bool gif)
    {
        namespace mutation = orv::test::mutation;
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        const QString path = writeFile(name, bytes);
        DraftEntity* draft = gif ? newDraft(QString(), path) : newDraft(path, QString());
        if (!open(draft))
            return mutation::Answer::unclear(QStringLiteral("the opening did not end"));
        const QString error = errorText();
        const bool loaded = view->draftLoaded;
        const bool leftLayers = !loaded && !layers().isEmpty();
        const bool leftPhotos = !loaded && !photos(draft).isEmpty();
        runOnRenderThread(view, [&] { view->context->layerManager->clear(true); });
        FileHelper::deletePath(draft->getPath());
        orv::test::freeDraftsButTheViews(view, drafts);
        if (loaded && error.isEmpty())
            return mutation::Answer::accept();
        if (error.isEmpty())
            return mutation::Answer::unclear(QStringLiteral("neither opened nor refused"));
        if (leftLayers || leftPhotos)
            return mutation::Answer::unclear(QStringLiteral("\"%1\" left %2").arg(error, leftLayers ? QStringLiteral("layers") : QStringLiteral("photos")));
        return mutation::Answer::refuse(error);
    }
};

TEST_F(DraftOpenImageMutationTest, MutantsOfOurOwnGifsOpenOrFailWithAMessage)
{
    namespace mutation = orv::test::mutation;
    callback.gifAnswer = [](double) { return false; };
    const std::vector<QByteArray> seeds{
        makeGif(4, 3, {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0}}, 10),
        makeGif(7, 5, {std::vector<int>(35, 2), std::vector<int>(35, 1), std::vector<int>(35, 3)}, 4)};
    mutation::Limits limits;
    limits.mutantsPerSeed = 100;
    limits.deadlineMs = 60000;
    mutation::run("gif", seeds, [&](const QByteArray& bytes) { return openMutant(bytes, QStringLiteral("mutant.gif"), true); },
                  limits);
}

TEST_F(DraftOpenImageMutationTest, MutantsOfOurOwnPngAndJpegPicturesOpenOrFailWithAMessage)
{
    namespace mutation = orv::test::mutation;
    const QImage picture = draftPatternImage(20, 12);
    std::vector<QByteArray> seeds;
    for (const char* format : {"PNG", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, format));
        seeds.push_back(bytes);
    }
    mutation::Limits limits;
    limits.mutantsPerSeed = 100;
    limits.deadlineMs = 60000;
    mutation::run("png-jpeg", seeds, [&](const QByteArray& bytes) { return openMutant(bytes, QStringLiteral("mutant.img"), false); },
                  limits);
}

