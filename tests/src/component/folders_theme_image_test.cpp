// Theme background images: a picked file becomes a bounded PNG or JPEG data
// URL, and only a well-formed descriptor read back from a theme is accepted.
#include "component/DrawPath.h"
#include "component/ThemeImage.h"
#include "folders_support.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

using orv::app::DrawPath;
using orv::app::ThemeImage;
using orv::test::PermissionsApply;
using orv::test::writeBytes;

constexpr qint64 kMaxEncoded = 786432;

QVariantMap imageOf(const QVariantMap& result) { return result.value("image").toMap(); }

QByteArray payloadOf(const QVariantMap& descriptor)
{
    const QString source = descriptor.value("source").toString();
    return QByteArray::fromBase64(source.section(QLatin1Char(','), 1).toLatin1());
}

// A smooth picture, as a photograph is: compresses well.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h));
    }
    return image;
}

// Random pixels: no encoder can make these small.
QImage noise(int w, int h, QImage::Format format, quint32 seed)
{
    QImage image(w, h, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        random.fillRange(line, w);
        if (format == QImage::Format_RGB32) {
            for (int x = 0; x < w; ++x)
                line[x] |= 0xff000000u;
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// The first step of a JPEG's first quantisation table: the IJG scaling of
// the standard table gives 5 at quality 85, 7 at 78, 10 at 70 and 12 at 62.
int jpegLumaDcStep(const QByteArray& jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xff\xdb", 2));
    if (at < 0 || at + 5 >= jpeg.size())
        return -1;
    return static_cast<unsigned char>(jpeg[at + 5]);
}

class ThemeImages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QUrl file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(writeBytes(path, bytes));
        return QUrl::fromLocalFile(path);
    }

    // A prepared descriptor that the validator must take back unchanged.
    void expectValidates(const QVariantMap& descriptor)
    {
        const QVariantMap checked = paths.validateThemeImage(descriptor);
        EXPECT_EQ(checked, (QVariantMap{{"ok", true}, {"image", descriptor}}))
            << checked.value("error").toString().toStdString();
    }

    QTemporaryDir dir;
    DrawPath paths;
};

TEST(ThemeImageFit, FittedSizeKeepsTheAspectWithinTheStoredBounds)
{
    struct Case {
        QSize in;
        QSize out;
    };
    const Case cases[] = {
        {{4000, 3000}, {2560, 1920}}, // the side bound, 0.64
        {{3000, 3000}, {2560, 2560}}, // side bound 0.8533 below pixel bound 0.9654
        {{2560, 2560}, {2560, 2560}},
        {{800, 600}, {800, 600}},     // never enlarged
        {{1, 1}, {1, 1}},
        {{16384, 3}, {2560, 1}},      // rounded half away from zero, at least 1
        {{20000, 1}, {2560, 1}},
        {{3, 16384}, {1, 2560}},
        {{2561, 1000}, {2560, 1000}}, // 999.6 rounds up
        {{5120, 3}, {2560, 2}},       // 1.5 rounds away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeImage::fittedSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

TEST_F(ThemeImages, ALargeOpaquePhotoIsStoredAsAJpegOfTheFittedSize)
{
    const QByteArray original = encoded(photo(4000, 3000), "jpeg", 95);
    ASSERT_LE(original.size(), 12 * 1024 * 1024);
    const QVariantMap result = paths.prepareThemeImage(file("photo.jpg", original));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("error").toString().toStdString();

    const QVariantMap image = imageOf(result);
    EXPECT_EQ(image.value("mime").toString(), "image/jpeg");
    EXPECT_EQ(image.value("width").toInt(), 2560);
    EXPECT_EQ(image.value("height").toInt(), 1920);
    const QByteArray bytes = payloadOf(image);
    EXPECT_EQ(image.value("byteSize").toLongLong(), bytes.size());
    EXPECT_LE(bytes.size(), kMaxEncoded);
    EXPECT_EQ(formatOf(bytes), "jpeg");
    EXPECT_TRUE(image.value("source").toString().startsWith("data:image/jpeg;base64,"));
    // A smooth picture fits at the first quality tried, 85.
    EXPECT_EQ(jpegLumaDcStep(bytes), 5);
    expectValidates(image);
}

TEST_F(ThemeImages, TheStoredOrientationIsApplied)
{
    // Stored landscape with a quarter turn recorded: shown upright.
    const QByteArray turned = encoded(photo(400, 300), "jpeg", 90, QImageIOHandler::TransformationRotate90);
    const QVariantMap result = paths.prepareThemeImage(file("turned.jpg", turned));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("error").toString().toStdString();
    EXPECT_EQ(imageOf(result).value("width").toInt(), 300);
    EXPECT_EQ(imageOf(result).value("height").toInt(), 400);
    expectValidates(imageOf(result));
}

TEST_F(ThemeImages, AlphaDecidesBetweenPngAndJpeg)
{
    QImage opaque = photo(300, 200).convertToFormat(QImage::Format_ARGB32);
    QImage oneHalfTransparent = opaque;
    oneHalfTransparent.setPixel(17, 11, qRgba(10, 20, 30, 128));

    const QVariantMap jpeg = paths.prepareThemeImage(file("opaque.png", encoded(opaque, "png")));
    ASSERT_TRUE(jpeg.value("ok").toBool()) << jpeg.value("error").toString().toStdString();
    EXPECT_EQ(imageOf(jpeg).value("mime").toString(), "image/jpeg");
    EXPECT_EQ(formatOf(payloadOf(imageOf(jpeg))), "jpeg");
    expectValidates(imageOf(jpeg));

    const QVariantMap png = paths.prepareThemeImage(file("clear.png", encoded(oneHalfTransparent, "png")));
    ASSERT_TRUE(png.value("ok").toBool()) << png.value("error").toString().toStdString();
    EXPECT_EQ(imageOf(png).value("mime").toString(), "image/png");
    EXPECT_EQ(imageOf(png).value("width").toInt(), 300);
    const QImage stored = QImage::fromData(payloadOf(imageOf(png)), "png");
    EXPECT_EQ(qAlpha(stored.pixel(17, 11)), 128);
    EXPECT_EQ(stored.pixel(18, 11), opaque.pixel(18, 11)) << "PNG keeps pixels exact";
    expectValidates(imageOf(png));
}

TEST_F(ThemeImages, ANoisyPhotoShrinksStepByStepUntilItFits)
{
    const QByteArray original = encoded(noise(2560, 1920, QImage::Format_RGB32, 7), "jpeg", 90);
    ASSERT_LE(original.size(), 12 * 1024 * 1024);
    const QVariantMap result = paths.prepareThemeImage(file("noise.jpg", original));
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("error").toString().toStdString();
    const QVariantMap image = imageOf(result);
    EXPECT_LE(image.value("byteSize").toLongLong(), kMaxEncoded);

    // The sizes the shrinking passes through, from 2560 wide down to 640:
    // each step asks for the sides times the factor and keeps the aspect.
    QList<QSize> steps{QSize(2560, 1920)};
    while (steps.last().width() > 640) {
        const QSize now = steps.last();
        const double factor = std::max(0.85, 640.0 / now.width());
        steps << now.scaled(int(std::lround(now.width() * factor)), int(std::lround(now.height() * factor)),
                            Qt::KeepAspectRatio);
    }
    ASSERT_EQ(steps.last().width(), 640);
    const QSize stored(image.value("width").toInt(), image.value("height").toInt());
    EXPECT_NE(stored, steps.first()) << "random pixels never fit at full size";
    EXPECT_TRUE(steps.contains(stored)) << stored.width() << "x" << stored.height();
    expectValidates(image);
}

TEST_F(ThemeImages, AnImageThatCannotFitEvenAt640PixelsIsRefused)
{
    // Transparent random pixels stay PNG, which cannot get under the bound.
    const QByteArray original = encoded(noise(800, 600, QImage::Format_ARGB32, 11), "png");
    const QVariantMap result = paths.prepareThemeImage(file("hopeless.png", original));
    EXPECT_EQ(result, (QVariantMap{{"ok", false}, {"error", "The compressed background image exceeds 768 KB."}}));
}

// A GIF of one pixel, written out by hand: Qt reads GIF but cannot write it.
QByteArray tinyGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0,
        0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D',  1,    0,    ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(ThemeImages, PickedFilesOutsideTheLimitsAreRefused)
{
    QImage wide(16385, 1, QImage::Format_Mono);
    wide.fill(0);
    QImage tooMany(16384, 2049, QImage::Format_Mono);
    tooMany.fill(1);
    QByteArray truncated = encoded(photo(64, 64), "png");
    truncated.truncate(truncated.size() / 2);
    QByteArray thirteenMB(13 * 1000 * 1000, '\0');
    thirteenMB.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));

    struct Case {
        const char* label;
        std::function<QUrl()> url;
        QString error;
    };
    const Case cases[] = {
        {"web address", [] { return QUrl("https://example.org/bg.png"); }, "Please select a local background image."},
        {"missing file", [&] { return QUrl::fromLocalFile(dir.path() + "/none.png"); },
         "The background image does not exist."},
        {"empty file", [&] { return file("empty.png", QByteArray()); }, "The background image must not exceed 12 MB."},
        {"13 MB", [&] { return file("big.png", thirteenMB); }, "The background image must not exceed 12 MB."},
        {"GIF", [&] { return file("anim.png", tinyGif()); }, "Only PNG and JPEG background images are supported."},
        {"BMP", [&] { return file("plain.bmp", encoded(photo(8, 8), "bmp")); },
         "Only PNG and JPEG background images are supported."},
        {"not an image", [&] { return file("notes.jpg", "just some text"); },
         "Only PNG and JPEG background images are supported."},
        {"side over 16384", [&] { return file("wide.png", encoded(wide, "png")); },
         "The background image dimensions are too large."},
        {"over 32 Mpx", [&] { return file("many.png", encoded(tooMany, "png")); },
         "The background image dimensions are too large."},
    };
    for (const Case& c : cases) {
        const QVariantMap result = paths.prepareThemeImage(c.url());
        EXPECT_EQ(result, (QVariantMap{{"ok", false}, {"error", c.error}})) << c.label;
    }

    // A file that is cut short fails with the reader's own message.
    const QVariantMap cut = paths.prepareThemeImage(file("cut.png", truncated));
    EXPECT_FALSE(cut.value("ok").toBool());
    EXPECT_FALSE(cut.value("error").toString().isEmpty());
}

TEST_F(ThemeImages, AnOversizedFileIsRefusedBeforeItIsOpened)
{
    const QUrl url = file("huge.jpg", QByteArray(13 * 1000 * 1000, 'x'));
    ASSERT_TRUE(QFile::setPermissions(url.toLocalFile(), QFileDevice::Permissions()));
    PermissionsApply applied;
    ASSERT_TRUE(applied.ok());
    ASSERT_FALSE(QFile(url.toLocalFile()).open(QIODevice::ReadOnly));
    EXPECT_EQ(paths.prepareThemeImage(url),
              (QVariantMap{{"ok", false}, {"error", "The background image must not exceed 12 MB."}}));

    // The same refusal of a small file comes from opening it.
    const QUrl locked = file("locked.jpg", encoded(photo(8, 8), "jpeg"));
    ASSERT_TRUE(QFile::setPermissions(locked.toLocalFile(), QFileDevice::Permissions()));
    const QVariantMap result = paths.prepareThemeImage(locked);
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_NE(result.value("error").toString(), "The background image must not exceed 12 MB.");
}

// A descriptor made by hand over the given bytes.
QVariantMap descriptorOf(const QByteArray& bytes, const QString& mime, QSize size)
{
    return {{"source", QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()))},
            {"mime", mime},
            {"width", size.width()},
            {"height", size.height()},
            {"byteSize", qlonglong(bytes.size())}};
}

TEST_F(ThemeImages, OnlyWellFormedDescriptorsAreAccepted)
{
    // PNG bytes with one trailing byte after the end chunk, so that the
    // Base64 text ends in padding.
    QByteArray png = encoded(photo(40, 30).convertToFormat(QImage::Format_ARGB32), "png");
    while (png.size() % 3 != 1)
        png.append('\0');
    const QByteArray jpeg = encoded(photo(40, 30), "jpeg", 80);
    const QVariantMap good = descriptorOf(png, "image/png", {40, 30});
    ASSERT_TRUE(good.value("source").toString().endsWith("=="));
    expectValidates(good);
    expectValidates(descriptorOf(jpeg, "image/jpeg", {40, 30}));

    const QString source = good.value("source").toString();
    // The last data character carries four unused bits; setting one keeps
    // the decoded bytes but is not the canonical text.
    QString looseBits = source;
    const int last = looseBits.size() - 3;
    looseBits[last] = QLatin1Char(looseBits[last] == QLatin1Char('A') ? 'B' : 'A');
    const int lastValue = QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
                              .indexOf(source[last].toLatin1());
    ASSERT_EQ(QByteArray::fromBase64(looseBits.section(',', 1).toLatin1()), png) << lastValue;

    const QByteArray big(kMaxEncoded + 1, 'x');
    struct Case {
        const char* label;
        std::function<void(QVariantMap&)> spoil;
    };
    const Case cases[] = {
        {"padding missing", [&](QVariantMap& d) { d["source"] = source.left(source.size() - 2); }},
        {"unused bits set", [&](QVariantMap& d) { d["source"] = looseBits; }},
        {"line break inside", [&](QVariantMap& d) { d["source"] = QString(source).insert(40, '\n'); }},
        {"url-safe alphabet", [&](QVariantMap& d) { d["source"] = QString(source).replace('+', '-').replace('/', '_') + "x"; }},
        {"non-ASCII character", [&](QVariantMap& d) { d["source"] = source + QChar(0x00e9); }},
        {"mime says JPEG for PNG data",
         [&](QVariantMap& d) { d = descriptorOf(png, "image/jpeg", {40, 30}); }},
        {"mime says PNG for JPEG data",
         [&](QVariantMap& d) { d = descriptorOf(jpeg, "image/png", {40, 30}); }},
        {"mime gif", [&](QVariantMap& d) { d["mime"] = "image/gif"; }},
        {"prefix in other case", [&](QVariantMap& d) { d["source"] = QString(source).replace("data:image/png", "data:image/PNG"); }},
        {"prefix of the other mime", [&](QVariantMap& d) { d["source"] = QString(source).replace("image/png", "image/jpeg"); }},
        {"no mime", [&](QVariantMap& d) { d.remove("mime"); }},
        {"byteSize off by one", [&](QVariantMap& d) { d["byteSize"] = qlonglong(png.size() + 1); }},
        {"width off by one", [&](QVariantMap& d) { d["width"] = 41; }},
        {"height missing", [&](QVariantMap& d) { d.remove("height"); }},
        {"empty payload", [&](QVariantMap& d) { d = descriptorOf(QByteArray(), "image/png", {0, 0}); }},
        {"not an image", [&](QVariantMap& d) { d = descriptorOf("hello, world", "image/png", {0, 0}); }},
        {"over 768 KiB", [&](QVariantMap& d) { d = descriptorOf(big, "image/png", {40, 30}); }},
        {"GIF data", [&](QVariantMap& d) { d = descriptorOf(tinyGif(), "image/png", {1, 1}); }},
        {"side over 2560",
         [&](QVariantMap& d) {
             QImage wide(2561, 1, QImage::Format_Mono);
             wide.fill(0);
             d = descriptorOf(encoded(wide, "png"), "image/png", {2561, 1});
         }},
        {"cut-off image",
         [&](QVariantMap& d) { d = descriptorOf(png.left(png.size() / 2), "image/png", {40, 30}); }},
    };
    for (const Case& c : cases) {
        QVariantMap spoiled = good;
        c.spoil(spoiled);
        EXPECT_EQ(paths.validateThemeImage(spoiled),
                  (QVariantMap{{"ok", false}, {"error", "The theme contains an invalid background image."}}))
            << c.label;
    }
}

TEST_F(ThemeImages, ADescriptorFromQmlNumbersIsAccepted)
{
    // QML hands numbers over as doubles.
    const QVariantMap prepared =
        imageOf(paths.prepareThemeImage(file("small.jpg", encoded(photo(120, 80), "jpeg", 90))));
    ASSERT_FALSE(prepared.isEmpty());
    QVariantMap fromQml = prepared;
    fromQml["width"] = double(prepared.value("width").toInt());
    fromQml["height"] = double(prepared.value("height").toInt());
    fromQml["byteSize"] = double(prepared.value("byteSize").toLongLong());
    EXPECT_EQ(paths.validateThemeImage(fromQml), (QVariantMap{{"ok", true}, {"image", prepared}}));
}

} // namespace
