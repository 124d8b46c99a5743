#include "component/CircularReveal.h"
#include "component/CloudFolderInfo.h"
#include "component/ColorConvert.h"
#include "component/DraftCoverStore.h"
#include "component/DraftImageAsyncProvider.h"
#include "component/RoundedImageProvider.h"
#include "component/TintedIconProvider.h"
#include "component/DrawPath.h"
#include "component/WhiteBlackFilter.h"
#include "helper/SettingsHelper.h"
#include "main/QmlRegistration.h"
#include "quick_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <mutex>
#include <random>

using orv::app::CircularReveal;
using orv::app::CloudFileInfo;
using orv::app::CloudFileProduct;
using orv::app::CloudFileProductUser;
using orv::app::CloudFolderInfo;
using orv::app::ColorConvert;
using orv::app::DraftImageAsyncProvider;
using orv::app::MemoryDraftCoverStore;
using orv::app::RoundedImageProvider;
using orv::app::TintedIconProvider;
using orv::app::WhiteBlackFilter;

namespace {

TEST(ColorConvertTest, PackedValuesAndColoursMatch)
{
    struct Case {
        quint32 packed;
        QColor colour;
    };
    const Case cases[] = {
        {0x80FF0000u, QColor(255, 0, 0, 128)},
        {0xFFFFFFFFu, QColor(255, 255, 255, 255)},
        {0x00000000u, QColor(0, 0, 0, 0)},
        {0xFF123456u, QColor(0x12, 0x34, 0x56, 0xFF)},
        {0x01020304u, QColor(2, 3, 4, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.packed);
        EXPECT_EQ(ColorConvert::color(c.packed), c.colour);
        EXPECT_EQ(ColorConvert::rgba(c.colour), c.packed);
    }
    EXPECT_EQ(ColorConvert::rgba(QColor(Qt::white)), 0xFFFFFFFFu);
}

TEST(ColorConvertTest, EveryValueRoundTrips)
{
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) {
        const quint32 v = random();
        ASSERT_EQ(ColorConvert::rgba(ColorConvert::color(v)), v) << std::hex << v;
    }
    for (quint32 v : {0u, 0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu})
        EXPECT_EQ(ColorConvert::rgba(ColorConvert::color(v)), v);
}

class WhiteBlackFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(root.path());
    }
    void TearDown() override { SettingsHelper::instance()->setRootDir(savedRoot); }

    QString copyFolder() const { return root.path() + QStringLiteral("/config/copy"); }

    QTemporaryDir root;
    QTemporaryDir pictures;
    QString savedRoot;
};

TEST_F(WhiteBlackFilterTest, GreyCopyWeighsTheChannelsAndKeepsAlpha)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 255, 0, 255));
    source.setPixel(2, 0, qRgba(0, 0, 255, 255));
    source.setPixel(3, 0, qRgba(10, 20, 30, 128));
    const QString path = pictures.filePath(QStringLiteral("a.b.png"));
    ASSERT_TRUE(source.save(path));

    for (const QString& given : {path, QUrl::fromLocalFile(path).toString()}) {
        SCOPED_TRACE(given.toStdString());
        const QString answer = WhiteBlackFilter().grayScaleImage(given);
        const QString expectedPath = copyFolder() + QStringLiteral("/a_gray.png");
        EXPECT_EQ(answer, QUrl::fromLocalFile(expectedPath).toString());
        QImage grey(expectedPath);
        ASSERT_EQ(grey.size(), QSize(4, 1));
        grey = grey.convertToFormat(QImage::Format_RGBA8888);
        const int expected[][2] = {{76, 255}, {150, 255}, {28, 255}, {18, 128}}; // 3+11.8+3.3 -> 18
        for (int x = 0; x < 4; ++x) {
            const QColor c = grey.pixelColor(x, 0);
            EXPECT_EQ(c.red(), expected[x][0]) << x;
            EXPECT_EQ(c.green(), expected[x][0]) << x;
            EXPECT_EQ(c.blue(), expected[x][0]) << x;
            EXPECT_EQ(c.alpha(), expected[x][1]) << x;
        }
        QFile::remove(expectedPath);
    }
}

TEST_F(WhiteBlackFilterTest, MissingPictureAnswersNothingAndWritesNothing)
{
    EXPECT_TRUE(WhiteBlackFilter().grayScaleImage(pictures.filePath(QStringLiteral("none.png"))).isEmpty());
    EXPECT_TRUE(QDir(copyFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(WhiteBlackFilterTest, FailedWriteAnswersNothing)
{
    const QString path = pictures.filePath(QStringLiteral("p.png"));
    QImage source(2, 2, QImage::Format_ARGB32);
    source.fill(Qt::green);
    ASSERT_TRUE(source.save(path));
    // The copy folder cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/config")));
    QFile blocker(copyFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(WhiteBlackFilter().grayScaleImage(path).isEmpty());
}

TEST(CloudRecordsTest, NewRecordsAreEmptyAndSettersStoreAsGiven)
{
    CloudFileInfo file;
    EXPECT_TRUE(file.getFileName().isEmpty());
    EXPECT_TRUE(file.getFileUrl().isEmpty());
    EXPECT_TRUE(file.getMd5().isEmpty());
    EXPECT_EQ(file.getProduct(), nullptr);

    CloudFileProductUser user;
    user.setId(9);
    user.setNick(QStringLiteral("画师"));
    CloudFileProduct product;
    product.setTitle(QStringLiteral("笔刷"));
    product.setUser(&user);
    file.setProduct(&product);
    file.setFileSize(-5);
    file.setSelect(true);
    EXPECT_EQ(file.getProduct(), &product);
    EXPECT_EQ(file.getProduct()->getUser()->getNick(), QStringLiteral("画师"));
    EXPECT_EQ(file.getFileSize(), -5);
    EXPECT_TRUE(file.isSelected());
}

TEST(CloudRecordsTest, ReplacingTheFilesDeletesNone)
{
    QObject owner;
    QPointer<CloudFileInfo> a = new CloudFileInfo(&owner);
    QPointer<CloudFileInfo> b = new CloudFileInfo(&owner);
    CloudFolderInfo folder;
    folder.setFiles({a, b});
    EXPECT_EQ(folder.getFiles().size(), 2);
    folder.setFiles({});
    EXPECT_TRUE(folder.getFiles().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a && b);
}

TEST(CloudRecordsTest, ScreensReadTheRecordsThroughQml)
{
    CloudFolderInfo folder;
    CloudFileInfo file;
    CloudFileProduct product;
    file.setFileName(QStringLiteral("a.png"));
    file.setProduct(&product);
    product.setTitle(QStringLiteral("t"));
    folder.setFiles({&file});
    folder.setIsLoading(2);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("folder"), &folder);
    QQmlExpression expression(engine.rootContext(), nullptr,
                              QStringLiteral("folder.files.length + ':' + folder.files[0].fileName + ':' + "
                                             "folder.files[0].product.title + ':' + folder.isLoading"));
    EXPECT_EQ(expression.evaluate().toString(), QStringLiteral("1:a.png:t:2"));
    EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    QQmlExpression write(engine.rootContext(), nullptr, QStringLiteral("folder.expand = true; folder.pageNo = 3"));
    write.evaluate();
    EXPECT_TRUE(folder.isExpand());
    EXPECT_EQ(folder.getPageNo(), 3);
}

// The reveal in a real window -----------------------------------------------

class CircularRevealTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        target = addQmlItem("import QtQuick\nRectangle { width: 100; height: 80; color: \"red\" }");
        ASSERT_NE(target, nullptr);
        reveal = std::make_unique<CircularReveal>();
        reveal->setParentItem(window()->contentItem());
        reveal->setSize(QSizeF(100, 80));
        reveal->setTarget(target);
        QObject::connect(reveal.get(), &CircularReveal::imageChanged, [this] { ++imageChanges; });
        QObject::connect(reveal.get(), &CircularReveal::animationFinished, [this] { ++finishes; });
        window()->resize(100, 80);
        ASSERT_TRUE(showAndWaitForFrame());
    }
    void TearDown() override
    {
        reveal.reset();
        QuickTest::TearDown();
    }

    QImage painted()
    {
        QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        reveal->paint(&painter);
        return image;
    }

    QQuickItem* target = nullptr;
    std::unique_ptr<CircularReveal> reveal;
    int imageChanges = 0;
    int finishes = 0;
};

TEST_F(CircularRevealTest, RevealRunsToItsRadiusAndHides)
{
    EXPECT_FALSE(reveal->isVisible());
    reveal->start(100, 80, QPoint(50, 40), 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return imageChanges == 1; }, 10000));
    EXPECT_TRUE(reveal->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishes == 1; }, 10000));
    EXPECT_FALSE(reveal->isVisible());
    EXPECT_EQ(reveal->radius(), 30);

    const QImage snapshot = reveal->snapshot();
    ASSERT_EQ(snapshot.size(), QSize(100, 80));
    EXPECT_EQ(snapshot.pixelColor(10, 10), QColor(Qt::red));

    const QImage image = painted();
    EXPECT_EQ(qAlpha(image.pixel(50, 40)), 0);  // the disc is open
    EXPECT_EQ(qAlpha(image.pixel(50, 15)), 0);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red)); // the old look outside it
    EXPECT_EQ(image.pixelColor(50, 5), QColor(Qt::red));
}

TEST_F(CircularRevealTest, RadiusZeroShowsTheWholeSnapshot)
{
    reveal->start(100, 80, QPoint(50, 40), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishes == 1; }, 10000));
    EXPECT_EQ(painted().pixelColor(50, 40), QColor(Qt::red));
}

TEST_F(CircularRevealTest, OnlyTheNewestCaptureIsShown)
{
    reveal->start(100, 80, QPoint(50, 40), 30);
    reveal->start(100, 80, QPoint(10, 10), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishes == 1; }, 10000));
    ASSERT_TRUE(waitForFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(imageChanges, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(reveal->radius(), 20);
    EXPECT_EQ(qAlpha(painted().pixel(10, 10)), 0);
}

TEST_F(CircularRevealTest, WithoutTargetNothingStarts)
{
    reveal->setTarget(nullptr);
    reveal->start(100, 80, QPoint(50, 40), 30);
    ASSERT_TRUE(waitForFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(imageChanges, 0);
    EXPECT_FALSE(reveal->isVisible());
}

// The providers as QML images reach them -------------------------------------

TEST(CoverProvidersRegistrationTest, NormalStartAddsBothProvidersCrashPromptNone)
{
    QQmlEngine normal;
    orv::app::setupQmlEngine(normal, orv::app::StartMode::Normal);
    EXPECT_NE(dynamic_cast<DraftImageAsyncProvider*>(normal.imageProvider(QStringLiteral("draftCoverImage"))), nullptr);
    EXPECT_NE(dynamic_cast<RoundedImageProvider*>(normal.imageProvider(QStringLiteral("roundedImage"))), nullptr);

    QQmlEngine prompt;
    orv::app::setupQmlEngine(prompt, orv::app::StartMode::CrashPrompt);
    EXPECT_EQ(prompt.imageProvider(QStringLiteral("draftCoverImage")), nullptr);
    EXPECT_EQ(prompt.imageProvider(QStringLiteral("roundedImage")), nullptr);
}

// The icons as the screens ask for them: drawn in the colour at the size
// asked, the shape's coverage kept; anything but an icon's name gives nothing.
TEST(TintedIconProviderTest, DrawsTheIconInTheColourAtTheSizeAsked)
{
    TintedIconProvider provider;
    struct Case {
        const char* id;
        QSize asked;
        QColor colour; // invalid: no picture
    };
    for (const Case& c : {Case{"cloud/1E88E5", QSize(32, 32), QColor(0x1E, 0x88, 0xE5)},
                          Case{"check/80FF0000", QSize(20, 20), QColor(255, 0, 0, 128)},
                          Case{"folder/000000", QSize(), QColor(0, 0, 0)},
                          Case{"no-such-icon/000000", QSize(16, 16), QColor()},
                          Case{"../icons/cloud/000000", QSize(16, 16), QColor()},
                          Case{"cloud/#000000", QSize(16, 16), QColor()},
                          Case{"cloud", QSize(16, 16), QColor()}}) {
        SCOPED_TRACE(c.id);
        QSize size;
        const QImage image = provider.requestImage(QString::fromLatin1(c.id), &size, c.asked);
        if (!c.colour.isValid()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(size, image.size());
        if (c.asked.isValid())
            EXPECT_EQ(image.size(), c.asked);
        else
            EXPECT_EQ(image.size(), QSize(24, 24)); // the icon's own size
        // Every pixel the shape covers has the colour, scaled by the cover.
        int covered = 0;
        int clear = 0;
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QColor pixel = plain.pixelColor(x, y);
                if (pixel.alpha() == 0) {
                    ++clear;
                    continue;
                }
                if (pixel.alpha() < 200 * c.colour.alphaF())
                    continue; // an edge: rounded through the premultiplied values
                ++covered;
                EXPECT_NEAR(pixel.red(), c.colour.red(), 2) << x << "," << y;
                EXPECT_NEAR(pixel.green(), c.colour.green(), 2) << x << "," << y;
                EXPECT_NEAR(pixel.blue(), c.colour.blue(), 2) << x << "," << y;
            }
        }
        EXPECT_GT(covered, 0);
        EXPECT_GT(clear, 0);
    }
}

TEST(TintedIconProviderTest, EveryEngineGetsItTheCrashPromptsToo)
{
    for (const auto mode : {orv::app::StartMode::Normal, orv::app::StartMode::CrashPrompt}) {
        QQmlEngine engine;
        orv::app::setupQmlEngine(engine, mode);
        EXPECT_NE(dynamic_cast<TintedIconProvider*>(engine.imageProvider(QStringLiteral("icon"))), nullptr);
    }
}

TEST(CoverItemsQmlTest, ScreensCreateTheItemsFromTheModule)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport orvina 1.0\n"
                      "Item {\n"
                      "  property var convert: ColorConvert {}\n"
                      "  property var grey: WhiteBlackFilter {}\n"
                      "  property var folder: CloudFolderInfo { name: \"f\" }\n"
                      "  property var file: CloudFileInfo { product: CloudFileProduct { user: CloudFileProductUser { nick: \"n\" } } }\n"
                      "  CircularReveal { id: reveal }\n"
                      "  property real packed: convert.rgba(convert.color(0x80ff0000))\n"
                      "  property string nick: file.product.user.nick\n"
                      "  property bool hidden: !reveal.visible\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("packed").toDouble(), double(0x80ff0000u));
    EXPECT_EQ(object->property("nick").toString(), QStringLiteral("n"));
    EXPECT_TRUE(object->property("hidden").toBool());
}

class CoverImagesInQmlTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        coverPath = dir.filePath(QStringLiteral("a cover#1.png"));
        QImage cover(40, 20, QImage::Format_ARGB32);
        cover.fill(Qt::red);
        ASSERT_TRUE(cover.save(coverPath, "PNG"));
        engine()->addImageProvider(QStringLiteral("roundedImage"), new RoundedImageProvider);
        engine()->addImageProvider(QStringLiteral("draftCoverImage"), new DraftImageAsyncProvider(&store));
    }

    // An Image whose source the screens' way of building it gives.
    QQuickItem* image(const QString& source)
    {
        QQuickItem* item = addQmlItem("import QtQuick\nImage { sourceSize.width: 20; sourceSize.height: 10 }");
        if (item)
            item->setProperty("source", source);
        return item;
    }

    static int waitForStatus(QQuickItem* item)
    {
        // Image.Null 0, Ready 1, Loading 2, Error 3
        (void)QTest::qWaitFor([&] { const int s = item->property("status").toInt(); return s == 1 || s == 3; }, 20000);
        return item->property("status").toInt();
    }

    QString encoded(const QString& text) const { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

    QTemporaryDir dir;
    QString coverPath;
    MemoryDraftCoverStore store; // outlives the engine's provider
};

TEST_F(CoverImagesInQmlTest, RoundedAndCoverImagesLoad)
{
    QQuickItem* rounded =
        image(QStringLiteral("image://roundedImage/?source=") + encoded(coverPath) + QStringLiteral("&radius=4"));
    QQuickItem* cover = image(QStringLiteral("image://draftCoverImage/?coverUrl=") +
                              encoded(QUrl::fromLocalFile(coverPath).toString()) +
                              QStringLiteral("&draftId=d9&version=2&radius=4"));
    QQuickItem* roundedUrl = image(QStringLiteral("image://roundedImage/?source=") +
                                   encoded(QUrl::fromLocalFile(coverPath).toString()));
    ASSERT_TRUE(rounded && cover && roundedUrl);
    EXPECT_EQ(waitForStatus(rounded), 1);
    EXPECT_EQ(waitForStatus(cover), 1);
    EXPECT_EQ(waitForStatus(roundedUrl), 1);
    EXPECT_EQ(rounded->implicitWidth(), 20);
    EXPECT_EQ(roundedUrl->implicitWidth(), 20);
    EXPECT_EQ(cover->implicitWidth(), 20);
    EXPECT_EQ(cover->implicitHeight(), 10);
    EXPECT_FALSE(store.memoryImage(QStringLiteral("d9_2_20x10_r4")).isNull());
}

TEST_F(CoverImagesInQmlTest, FailedRequestsEndInError)
{
    QQuickItem* rounded = image(QStringLiteral("image://roundedImage/?source=ftp%3A%2F%2Fh%2Fa.png"));
    QQuickItem* cover = image(QStringLiteral("image://draftCoverImage/?draftId=d9&radius=4"));
    ASSERT_TRUE(rounded && cover);
    EXPECT_EQ(waitForStatus(rounded), 3);
    EXPECT_EQ(waitForStatus(cover), 3);
}

} // namespace
