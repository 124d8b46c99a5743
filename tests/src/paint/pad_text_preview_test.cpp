// The text tool's preview: the text rendered at canvas resolution with a
// CJK font, its file in the data root's tmp folder, and no path when
// nothing was written.
#include "helper/SettingsHelper.h"
#include "paint/OrvTextPreview.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using orv::app::OrvTextPreview;

// Installed by the dependency script; an explicit family keeps sizes fixed.
const QString kFamily = QStringLiteral("WenQuanYi Micro Hei");

int opaquePixels(const QImage& image, QRect area = QRect())
{
    const QImage img = image.convertToFormat(QImage::Format_RGBA8888);
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
    return n;
}

class TextPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFontDatabase::families().contains(kFamily)) << "font package missing";
        ASSERT_TRUE(root.isValid());
        savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(root.path());
        preview.setCanvasWidth(400);
        preview.setCanvasHeight(200);
        preview.setTextColor(0xff0000u, 1.0f);
    }
    void TearDown() override { SettingsHelper::instance()->setRootDir(savedRoot); }

    void params(int size, bool hori = true, float spacing = 0.0f)
    {
        preview.setTextParams(size, spacing, hori, 0, false, false, kFamily);
    }

    QTemporaryDir root;
    QString savedRoot;
    OrvTextPreview preview;
};

TEST_F(TextPreview, ChineseTextRendersRealGlyphsAndIsWrittenToTheTmpFolder)
{
    params(40);
    preview.setText(QStringLiteral("中"));
    const QImage zhong = preview.image();
    preview.setText(QStringLiteral("文"));
    const QImage wen = preview.image();
    ASSERT_FALSE(zhong.isNull());
    ASSERT_FALSE(wen.isNull());
    // Missing glyphs would be the same empty box for both characters.
    EXPECT_NE(zhong, wen);
    EXPECT_GT(opaquePixels(zhong), 50);

    preview.setText(QStringLiteral("中文字"));
    const QImage img = preview.image();
    ASSERT_FALSE(img.isNull());
    // Cropped to the ink: three glyphs of about 40 px each on one line.
    EXPECT_GE(img.width(), 100);
    EXPECT_LE(img.width(), 130);
    EXPECT_LE(img.height(), 45);
    bool red = false;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && !red; ++y)
        for (int x = 0; x < argb.width() && !red; ++x) {
            const QRgb p = argb.pixel(x, y);
            red = qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40;
        }
    EXPECT_TRUE(red);

    const QString path = preview.getImagePath();
    EXPECT_EQ(path, root.path() + QStringLiteral("/tmp/temp_text_image.png"));
    QImage written(path);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), img.size());
    EXPECT_EQ(opaquePixels(written), opaquePixels(img));
}

TEST_F(TextPreview, NothingRenderedGivesNoPathAndNeverTheEarlierPicture)
{
    params(40);
    preview.setText(QStringLiteral("旧"));
    ASSERT_FALSE(preview.getImagePath().isEmpty());

    struct Case {
        const char* what;
        QString text;
        int canvasWidth;
        int canvasHeight;
    };
    const Case cases[] = {
        {"empty text", QString(), 400, 200},
        {"no canvas and no item size", QStringLiteral("新"), 0, 0},
        {"zero-height canvas on a zero-size item", QStringLiteral("新"), 400, 0},
    };
    for (const Case& c : cases) {
        preview.setCanvasWidth(c.canvasWidth);
        preview.setCanvasHeight(c.canvasHeight);
        preview.setText(c.text);
        EXPECT_TRUE(preview.image().isNull()) << c.what;
        EXPECT_TRUE(preview.getImagePath().isEmpty()) << c.what;
    }

    // A picture but no data root: nothing is written outside it.
    preview.setCanvasWidth(400);
    preview.setCanvasHeight(200);
    preview.setText(QStringLiteral("新"));
    ASSERT_FALSE(preview.image().isNull());
    SettingsHelper::instance()->setRootDir(QString());
    EXPECT_TRUE(preview.getImagePath().isEmpty());
}

TEST_F(TextPreview, VerticalLinesBecomeColumnsFromTheRightAndEmptyLinesAreDropped)
{
    params(40, false);
    preview.setText(QStringLiteral("AB\r\n\r\nI"));
    const QImage img = preview.image();
    ASSERT_FALSE(img.isNull());
    // Two columns of 40 px; a kept empty line would push AB past 80.
    EXPECT_GT(img.width(), 40);
    EXPECT_LT(img.width(), 80);
    // Two characters stacked in the column of AB, one in the other.
    EXPECT_GT(img.height(), 60);
    // B is in the right column only: the lower half has ink on the right
    // and none on the left.
    const int half = img.width() / 2;
    const int lowTop = img.height() * 3 / 4;
    EXPECT_EQ(opaquePixels(img, QRect(0, lowTop, half - 4, img.height() - lowTop)), 0);
    EXPECT_GT(opaquePixels(img, QRect(half, lowTop, img.width() - half, img.height() - lowTop)), 0);
}

TEST_F(TextPreview, WithoutCanvasSizeTheItemSizeOverTheScaleIsTheCanvas)
{
    preview.setCanvasWidth(0);
    preview.setCanvasHeight(0);
    preview.setSize(QSizeF(200, 100));
    preview.setCanvasScale(2.0);
    params(20);
    preview.setText(QStringLiteral("aa bb cc dd ee ff gg hh ii jj"));
    const QImage img = preview.image();
    ASSERT_FALSE(img.isNull());
    // The words wrap inside a canvas 100 px wide.
    EXPECT_LE(img.width(), 100);
    EXPECT_GT(img.height(), 30);
    EXPECT_DOUBLE_EQ(img.devicePixelRatio(), 0.5);
}

TEST_F(TextPreview, BlanksGiveATransparentImageAndNoFrame)
{
    preview.setSize(QSizeF(300, 150));
    params(40);
    auto paintOnce = [&] {
        QImage target(300, 150, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter p(&target);
        preview.paint(&p);
        return target;
    };
    auto hasFrameBlue = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) > 90 && qGreen(c) < 150)
                    return true;
            }
        return false;
    };

    preview.setText(QStringLiteral("   "));
    ASSERT_FALSE(preview.image().isNull());
    EXPECT_EQ(opaquePixels(preview.image()), 0);
    EXPECT_FALSE(hasFrameBlue(paintOnce()));

    preview.setText(QStringLiteral("字"));
    EXPECT_TRUE(hasFrameBlue(paintOnce()));
}

// Shown over the canvas, the text takes the canvas's display scale: at
// scales below and above 1 the painted text is the rendered image that much
// smaller or larger, centred in the item and inside its frame.
TEST_F(TextPreview, ThePaintedTextTakesTheCanvasScaleInsideItsFrame)
{
    params(40);
    preview.setSize(QSizeF(600, 400));
    preview.setText(QStringLiteral("字体"));
    for (double scale : {0.5, 2.0}) {
        SCOPED_TRACE(scale);
        preview.setCanvasScale(scale);
        const QImage image = preview.image();
        ASSERT_FALSE(image.isNull());
        QImage target(600, 400, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        {
            QPainter p(&target);
            preview.paint(&p);
        }
        // The red of the text, apart from the blue frame.
        QRect text;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QRgb c = target.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100)
                    text |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(text.isEmpty());
        // Faint edge pixels of the image are not strong red.
        EXPECT_NEAR(text.width(), image.width() * scale, 6);
        EXPECT_NEAR(text.height(), image.height() * scale, 6);
        EXPECT_NEAR(text.center().x(), 300, 3);
        EXPECT_NEAR(text.center().y(), 200, 3);
    }
}

// The text panel sends the settings, the colour and the text on every
// keystroke: the three are rendered once, together, when the event loop
// runs again, and a caller asking for the picture before that gets the
// latest one.
TEST_F(TextPreview, SettersOfOneTurnRenderOnceTogether)
{
    params(40);
    preview.setText(QStringLiteral("旧"));
    ASSERT_FALSE(preview.image().isNull());
    int renders = 0;
    QObject::connect(&preview, &OrvTextPreview::imageChanged, &preview, [&] { ++renders; });

    preview.setTextParams(30, 0.0f, true, 0, true, false, kFamily);
    preview.setTextColor(0x0000ffu, 1.0f);
    preview.setText(QStringLiteral("中文"));
    EXPECT_EQ(renders, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders > 0; }, 10000));
    bool later = false;
    QTimer::singleShot(0, &preview, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 10000));
    EXPECT_EQ(renders, 1);
    const QImage both = preview.image();
    EXPECT_EQ(renders, 1);
    // Two glyphs of about 30 px in blue.
    EXPECT_GE(both.width(), 50);
    EXPECT_LE(both.width(), 70);
    bool blue = false;
    const QImage argb = both.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && !blue; ++y)
        for (int x = 0; x < argb.width() && !blue; ++x)
            blue = qAlpha(argb.pixel(x, y)) == 255 && qBlue(argb.pixel(x, y)) > 200 && qRed(argb.pixel(x, y)) < 40;
    EXPECT_TRUE(blue);

    // Asked for at once, the picture is brought up to date, and the turn's
    // render is not done a second time.
    preview.setText(QStringLiteral("字"));
    EXPECT_LT(preview.image().width(), 40);
    EXPECT_EQ(renders, 2);
    later = false;
    QTimer::singleShot(0, &preview, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 10000));
    EXPECT_EQ(renders, 2);
}

TEST_F(TextPreview, AnInvisiblePreviewRendersWhenShownAgain)
{
    params(40);
    preview.setVisible(false);
    preview.setText(QStringLiteral("字"));
    EXPECT_TRUE(preview.image().isNull());
    preview.setVisible(true);
    EXPECT_FALSE(preview.image().isNull());
}

} // namespace
