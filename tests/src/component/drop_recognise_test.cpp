// What the image drop area makes of a drag: colours, brush files, local
// images, bitmaps, encoded bytes and web addresses, from synthetic drag data;
// drags it cannot use are refused on entry and report nothing.
#include "drop_test_util.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace drop_test;

namespace {

class DropRecogniseTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeFile(path("a.png"), pngBytes()));
        ASSERT_TRUE(writeFile(path("photo.JPG"), pngBytes()));
        ASSERT_TRUE(writeFile(path("b.abr"), "brush"));
        ASSERT_TRUE(writeFile(path("c.txt"), "text"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

protected:
    QTemporaryDir dir;
};

struct Case {
    const char* name;
    std::function<void(QMimeData&, const DropRecogniseTest&)> fill;
    QString color;
    QStringList brushNames;
    QString localName;
    QString network;
    bool accept;
};

} // namespace

TEST_F(DropRecogniseTest, EachSourceIsRecognisedAsTheDropAreaReadsIt)
{
    auto urls = [](const QStringList& names) {
        return [names](QMimeData& d, const DropRecogniseTest& t) {
            QList<QUrl> list;
            for (const QString& s : names)
                list << (s.startsWith("http") ? QUrl(s) : t.file(s));
            d.setUrls(list);
        };
    };
    auto text = [](QString s) { return [s](QMimeData& d, const DropRecogniseTest&) { d.setText(s); }; };
    const Case cases[] = {
        {"foreground colour", text("fore:#ff112233"), "fore:#ff112233", {}, {}, {}, true},
        {"background colour, padded", text("  back:#ff00ff00\n"), "back:#ff00ff00", {}, {}, {}, true},
        {"capitalised prefix is no colour", text("Fore:#ff112233"), {}, {}, {}, {}, false},
        {"image with brush file", urls({"a.png", "b.abr"}), {}, {"a.png", "b.abr"}, "a.png", {}, true},
        {"text file with brush file", urls({"c.txt", "b.abr"}), {}, {"c.txt", "b.abr"}, {}, {}, true},
        {"web address with local image", urls({"https://example.com/x.png", "a.png"}), {}, {}, "a.png",
         "https://example.com/x.png", true},
        {"upper-case suffix", urls({"photo.JPG"}), {}, {}, "photo.JPG", {}, true},
        {"unknown suffix only", urls({"c.txt"}), {}, {}, {}, {}, false},
        {"folder named like an image", urls({"folder.png"}), {}, {}, {}, {}, false},
        {"plain-text URL", text("https://example.com/p.png?x=1"), {}, {}, {}, "https://example.com/p.png?x=1",
         true},
        {"ftp address", text("ftp://example.com/a.png"), {}, {}, {}, {}, false},
        {"address without host", text("http:///a.png"), {}, {}, {}, {}, false},
        {"missing local path as text", text("/nowhere/a.png"), {}, {}, {}, {}, false},
        {"HTML with two image tags",
         [](QMimeData& d, const DropRecogniseTest&) {
             d.setHtml("<p>x</p><IMG alt='a' SRC=\"https://cdn.example.com/i.png?a=1&amp;b=2\"><img src='https://other/2.png'>");
         },
         {}, {}, {}, "https://cdn.example.com/i.png?a=1&b=2", true},
        {"HTML with an unquoted src",
         [](QMimeData& d, const DropRecogniseTest&) { d.setHtml("<img src=http://example.com/u.jpg width=3>"); }, {},
         {}, {}, "http://example.com/u.jpg", true},
        {"HTML with a relative src", [](QMimeData& d, const DropRecogniseTest&) { d.setHtml("<img src=\"/x.png\">"); },
         {}, {}, {}, {}, false},
        {"announced image format", [](QMimeData& d, const DropRecogniseTest&) { d.setData("image/png", {}); }, {}, {},
         {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data, *this);
        EXPECT_EQ(Area::colorText(&data), c.color);
        QStringList brushes;
        for (const QString& name : c.brushNames)
            brushes << path(name);
        EXPECT_EQ(Area::brushFiles(&data), brushes);
        EXPECT_EQ(Area::localImageFile(&data), c.localName.isEmpty() ? QString() : path(c.localName));
        EXPECT_EQ(Area::networkUrl(&data), c.network.isEmpty() ? QUrl() : QUrl(c.network));
        EXPECT_EQ(Area::canAccept(&data), c.accept);
    }
}

TEST_F(DropRecogniseTest, LocalImageNamedInTextAsUrlOrPath)
{
    for (const QString& text : {file("a.png").toString(), path("a.png"), "  " + path("a.png") + "\n"}) {
        QMimeData data;
        data.setText(text);
        EXPECT_EQ(Area::localImageFile(&data), path("a.png")) << text.toStdString();
        EXPECT_TRUE(Area::canAccept(&data));
    }
}

TEST(DropRecognise, ImageObjectOrPixmapBecomesAnImage)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QMimeData data;
    data.setImageData(image);
    EXPECT_TRUE(Area::canAccept(&data));
    EXPECT_EQ(Area::imageData(&data).size(), QSize(4, 3));
    EXPECT_EQ(Area::imageData(&data).pixelColor(0, 0), QColor(Qt::blue));

    QMimeData pixmap;
    pixmap.setImageData(QPixmap::fromImage(image));
    EXPECT_EQ(Area::imageData(&pixmap).size(), QSize(4, 3));

    QMimeData none;
    none.setText("hello");
    EXPECT_TRUE(Area::imageData(&none).isNull());
}

TEST(DropRecognise, EncodedBytesComeFromTheFirstImageFormatThatHasData)
{
    const QByteArray png = pngBytes();
    const QString windows = QStringLiteral("application/x-qt-windows-mime;value=\"FileContents\"");
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QByteArray expected;
    } cases[] = {
        {"image/png", [&](QMimeData& d) { d.setData("image/png", png); }, png},
        {"upper-case format", [&](QMimeData& d) { d.setData("IMAGE/JPEG", "jpegbytes"); }, "jpegbytes"},
        {"empty first, filled second",
         [&](QMimeData& d) {
             d.setData("image/gif", {});
             d.setData("image/png", png);
         },
         png},
        {"Windows file contents under index 0", [&](QMimeData& d) { d.setData(windows + ";index=0", "indexed"); },
         "indexed"},
        {"Windows file contents under its own name", [&](QMimeData& d) { d.setData(windows, "plain"); }, "plain"},
        {"text only", [&](QMimeData& d) { d.setText("x"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(Area::encodedImageData(&data), c.expected);
    }
    EXPECT_TRUE(Area::isImageFormat(windows));
    EXPECT_FALSE(Area::isImageFormat("application/x-qt-windows-mime;value=\"FileName\""));
    EXPECT_FALSE(Area::isImageFormat("text/html"));
}

TEST(DropRecognise, OnlyWebAddressesWithAHostAreAllowed)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a.png", true}, {"HTTPS://example.com/a.png", true}, {"ftp://example.com/a.png", false},
        {"file:///tmp/a.png", false},       {"http:///a.png", false},            {"", false},
    };
    for (const auto& [text, allowed] : cases)
        EXPECT_EQ(Area::isAllowedUrl(QUrl(text)), allowed) << text;
}

TEST(DropRecognise, HtmlIsScannedOnlyWithinItsFirstMebibyte)
{
    const QString tag = QStringLiteral("<img src=\"https://example.com/late.png\">");
    QString html(Area::kMaxHtmlChars - tag.size(), QLatin1Char(' '));
    EXPECT_EQ(Area::htmlImageUrl(html + tag), QUrl("https://example.com/late.png"));
    // Cut inside the tag's name: no tag is seen.
    html.append(QString(tag.size() - 2, QLatin1Char(' ')));
    EXPECT_FALSE(Area::htmlImageUrl(html + tag).isValid());
}

TEST(DropRecognise, PixelLimitIsAHundredMillion)
{
    const std::pair<QSize, bool> cases[] = {
        {{10000, 10000}, false}, {{10001, 10000}, true}, {{100000000, 1}, false}, {{100000001, 1}, true},
        {{0, 0}, false},         {{-1, 5}, false},       {{1, 100000001}, true},
    };
    for (const auto& [size, tooLarge] : cases)
        EXPECT_EQ(Area::isTooLarge(size), tooLarge) << size.width() << "x" << size.height();
}

// ---- The item's handlers ----

TEST_F(DropRecogniseTest, ColourDropReportsTheColourAndWhereItLanded)
{
    TestArea area;
    Outcome out(area);
    QMimeData data;
    data.setText("fore:#ff102030");
    EXPECT_TRUE(area.enter(data));
    EXPECT_TRUE(area.drop(data, {12.5, 34}));
    ASSERT_EQ(out.colors.size(), 1);
    EXPECT_EQ(out.colors.at(0).at(0).toString(), "fore:#ff102030");
    EXPECT_DOUBLE_EQ(out.colors.at(0).at(1).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(out.colors.at(0).at(2).toDouble(), 34.0);
    EXPECT_EQ(area.currentOperation(), 0u);
    EXPECT_EQ(out.importing.size() + out.failed.size() + out.brushes.size(), 0);
}

TEST_F(DropRecogniseTest, BrushDropHandsBackEveryFile)
{
    TestArea area;
    Outcome out(area);
    QMimeData data;
    data.setUrls({file("a.png"), file("b.abr")});
    EXPECT_TRUE(area.drop(data));
    ASSERT_EQ(out.brushes.size(), 1);
    EXPECT_EQ(out.brushes.at(0).at(0).toStringList(), QStringList({path("a.png"), path("b.abr")}));
    EXPECT_EQ(area.currentOperation(), 0u);
    EXPECT_EQ(out.importing.size() + out.failed.size(), 0);
}

TEST_F(DropRecogniseTest, UnusableDragsAreRefusedAndReportNothing)
{
    TestArea area;
    Outcome out(area);
    const std::function<void(QMimeData&)> drags[] = {
        [&](QMimeData& d) { d.setUrls({file("c.txt")}); },
        [](QMimeData& d) { d.setText("ftp://example.com/a.png"); },
        [](QMimeData& d) { d.setText("http:///a.png"); },
    };
    for (const auto& fill : drags) {
        QMimeData data;
        fill(data);
        EXPECT_FALSE(area.enter(data));
        EXPECT_FALSE(area.drop(data));
    }
    EXPECT_EQ(area.currentOperation(), 0u);
    EXPECT_EQ(out.importing.size() + out.failed.size() + out.colors.size() + out.brushes.size(), 0);
}

TEST_F(DropRecogniseTest, DisabledAreaRefusesEvenAColour)
{
    TestArea area;
    area.setEnabled(false);
    Outcome out(area);
    QMimeData data;
    data.setText("back:#ff000000");
    EXPECT_FALSE(area.enter(data));
    EXPECT_FALSE(area.drop(data));
    EXPECT_EQ(out.colors.size(), 0);
}

TEST(DropRecogniseItem, AnnouncedImageWithoutDataIsAcceptedAndFailsAsInvalid)
{
    TestArea area;
    Outcome out(area);
    QMimeData data;
    data.setData("image/png", {});
    EXPECT_TRUE(area.enter(data));
    EXPECT_TRUE(area.drop(data));
    ASSERT_EQ(out.failures(), 1);
    EXPECT_EQ(out.lastError(), Area::InvalidUrl);
    EXPECT_EQ(out.importing.size(), 0);
    EXPECT_EQ(area.currentOperation(), 1u);
}
