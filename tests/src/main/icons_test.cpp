// The icon set the screens draw with. Every icon in the resource tree is
// read from the tree itself, so a new icon is checked as soon as it is
// listed there.
#include "qml_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

using orv::test::WarningLog;

const QString kIconDir = QStringLiteral(":/icons");
const QString kStrokeWeight = QStringLiteral("1.75");
const QString kColour = QStringLiteral("#000000");
constexpr qint64 kMaxFileBytes = 2048;

// The shapes an icon is drawn with; anything else (text, images,
// gradients, style sheets, references) is outside the family.
const QSet<QString> kElements{
    "svg", "g", "path", "line", "polyline", "polygon", "circle", "ellipse", "rect"};

// A transform could scale the stroke, style or opacity could change the
// weight or the tone where the attribute check does not see it.
const QSet<QString> kForbiddenAttributes{
    "style", "transform", "opacity", "fill-opacity", "stroke-opacity", "class"};

// What an icon's text breaks of the family's drawing rules.
QStringList drawingFaults(const QByteArray& svg)
{
    QStringList faults;
    QXmlStreamReader xml(svg);
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString element = xml.name().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!kElements.contains(element))
            faults << "element <" + element + ">";
        if (root) {
            if (element != "svg")
                faults << "root is <" + element + ">";
            if (attributes.value("viewBox") != QStringLiteral("0 0 24 24"))
                faults << "view box " + attributes.value("viewBox").toString();
            if (attributes.value("stroke-width") != kStrokeWeight)
                faults << "no stroke weight on the root";
            if (attributes.value("stroke") != kColour)
                faults << "no stroke colour on the root";
            if (attributes.value("stroke-linecap") != QStringLiteral("round")
                || attributes.value("stroke-linejoin") != QStringLiteral("round"))
                faults << "caps and joins not round";
            root = false;
        }
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QString name = attribute.qualifiedName().toString();
            const QString value = attribute.value().toString().trimmed();
            if (kForbiddenAttributes.contains(name) || name.contains("href"))
                faults << "attribute " + name + " on <" + element + ">";
            else if (name == "stroke-width" && value != kStrokeWeight)
                faults << "stroke weight " + value + " on <" + element + ">";
            else if ((name == "fill" || name == "stroke" || name == "color")
                     && value != "none" && value != kColour)
                faults << name + " " + value + " on <" + element + ">";
        }
    }
    if (xml.hasError())
        faults << "not well-formed: " + xml.errorString();
    return faults;
}

struct Drawn {
    int opaque = 0;   // fully covered pixels
    int outside = 0;  // painted pixels outside the icon's box
    int coloured = 0; // painted pixels that are not plain black
};

// Draws the icon at px into the middle of an image twice its size, so a
// shape reaching past the view box shows up in the margin.
Drawn draw(QSvgRenderer& renderer, int px)
{
    QImage image(2 * px, 2 * px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect box(px / 2, px / 2, px, px);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, box);
    }
    Drawn drawn;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            if (!box.contains(x, y))
                ++drawn.outside;
            if (qAlpha(pixel) == 255)
                ++drawn.opaque;
            if (qRed(pixel) != 0 || qGreen(pixel) != 0 || qBlue(pixel) != 0)
                ++drawn.coloured;
        }
    }
    return drawn;
}

TEST(IconsTest, EveryIconIsValidOneWeightBlackAndDrawsInsideItsBox)
{
    const QFileInfoList files = QDir(kIconDir).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no icons under " << qPrintable(kIconDir);
    const QRegularExpression iconName(QStringLiteral("^[a-z]+(-[a-z]+)*\\.svg$"));

    for (const QFileInfo& file : files) {
        const QString path = file.filePath();
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(iconName.match(file.fileName()).hasMatch()) << "name outside the vocabulary's form";

        QFile source(path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray svg = source.readAll();
        EXPECT_LE(svg.size(), kMaxFileBytes);
        const QStringList faults = drawingFaults(svg);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join("; "));

        WarningLog log;
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        EXPECT_EQ(renderer.defaultSize(), QSize(24, 24));
        for (const int px : {24, 48}) {
            const Drawn drawn = draw(renderer, px);
            EXPECT_GT(drawn.opaque, 0) << "at " << px << " px";
            EXPECT_EQ(drawn.outside, 0) << "at " << px << " px";
            EXPECT_EQ(drawn.coloured, 0) << "at " << px << " px";
        }

        // The way the screens load it: an image reader at a scaled size.
        QImageReader reader(path);
        reader.setScaledSize(QSize(48, 48));
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << qPrintable(reader.errorString());
        EXPECT_EQ(image.size(), QSize(48, 48));
        EXPECT_TRUE(log.messages().isEmpty()) << qPrintable(log.messages().join("\n"));
    }
}

// Two buttons that do different things never show the same picture.
TEST(IconsTest, NoTwoIconsDrawTheSamePicture)
{
    QMap<QByteArray, QString> seen;
    for (const QFileInfo& file : QDir(kIconDir).entryInfoList(QDir::Files, QDir::Name)) {
        QImageReader reader(file.filePath());
        reader.setScaledSize(QSize(48, 48));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << qPrintable(file.filePath());
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto same = seen.constFind(pixels);
        EXPECT_EQ(same, seen.constEnd()) << qPrintable(file.fileName()) << " draws as "
                                         << qPrintable(same == seen.constEnd() ? QString() : same.value());
        seen.insert(pixels, file.fileName());
    }
}

} // namespace
