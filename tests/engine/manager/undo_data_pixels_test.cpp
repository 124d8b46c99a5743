#include "manager_test_support.h"

#include "GLTexture.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "OrvCanvas.h"
#include "UndoDataPixels.h"
#include "test_case_name.h"

#include <QFile>
#include <QFileInfo>
#include <qfloat16.h>

#include <cstring>

namespace {

constexpr int kW = 16;
constexpr int kH = 16;

struct FormatCase {
    const char* name;
    int format;
    int bytesPerPixel;
};

// Whole-canvas pixels in GL row order (row 0 is the canvas's bottom row),
// every element distinct enough to catch a shifted row or column, and
// exactly representable in the format.
QByteArray formatPattern(const FormatCase& f, int seed)
{
    QByteArray bytes(kW * kH * f.bytesPerPixel, Qt::Uninitialized);
    if (f.format == RGBA16F) {
        auto* halves = reinterpret_cast<qfloat16*>(bytes.data());
        for (int i = 0; i < bytes.size() / 2; ++i)
            halves[i] = qfloat16(float((i * 7 + seed) % 200) / 8.0f);
    } else {
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 13 + seed) % 251);
    }
    return bytes;
}

// The GL rows of the pattern under a canvas rect, bottom row first.
QByteArray rectOf(const QByteArray& canvas, const FormatCase& f, const OrvRect& r)
{
    QByteArray out;
    const int rowBytes = (int(r.right) - int(r.left)) * f.bytesPerPixel;
    for (int glRow = kH - int(r.bottom); glRow < kH - int(r.top); ++glRow)
        out += canvas.mid((glRow * kW + int(r.left)) * f.bytesPerPixel, rowBytes);
    return out;
}

class UndoDataPixels : public orv::test::UndoHarness, public ::testing::WithParamInterface<FormatCase> {
protected:
    std::unique_ptr<OrvCanvas> canvasWith(const QByteArray& pixels)
    {
        auto canvas = std::make_unique<OrvCanvas>(context);
        canvas->isMask = GetParam().format == R8;
        EXPECT_TRUE(canvas->resize(kW, kH, GetParam().format));
        EXPECT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), nullptr));
        return canvas;
    }
    QByteArray read(OrvCanvas& canvas, const OrvRect* r)
    {
        QByteArray out(canvas.getDataSize(r), Qt::Uninitialized);
        EXPECT_TRUE(canvas.getRectData(out.data(), out.size(), r));
        return out;
    }
    const OrvRect rect{2, 3, 12, 7}; // 10 x 4
};

TEST_P(UndoDataPixels, FileHoldsTheRectBottomRowFirst)
{
    const QByteArray before = formatPattern(GetParam(), 1);
    auto canvas = canvasWith(before);
    ActionFragment* step = manager->addPackedAction(0, 1, 0, ClearLayerAction(), &rect, false);
    ASSERT_TRUE(orv::undo::saveLayerRectData(*saver, step, step->getDataFileName(), *canvas, &rect));
    drainIo();

    QFile file(dataPath(step->getDataFileName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    ASSERT_EQ(stored.size(), 10 * 4 * GetParam().bytesPerPixel);
    EXPECT_EQ(stored, rectOf(before, GetParam(), rect));
    EXPECT_EQ(stored.left(10 * GetParam().bytesPerPixel),
              before.mid(((kH - 7) * kW + 2) * GetParam().bytesPerPixel, 10 * GetParam().bytesPerPixel));
    EXPECT_EQ(step->cacheSize.load(), stored.size());
}

TEST_P(UndoDataPixels, LoadingPutsTheRectBack)
{
    const QByteArray before = formatPattern(GetParam(), 1);
    const QByteArray after = formatPattern(GetParam(), 90);
    auto canvas = canvasWith(before);
    ActionFragment* step = manager->addPackedAction(0, 1, 0, ClearLayerAction(), &rect, false);
    ASSERT_TRUE(orv::undo::saveLayerRectData(*saver, step, "1.dat", *canvas, &rect));
    drainIo();
    // A fresh cache: the bytes must come from the file.
    AutoSaveManager reader(context->ioThread, manager.get(), undoDir);
    ASSERT_TRUE(canvas->setRectData(after.constData(), after.size(), nullptr));

    const orv::undo::LoadResult loaded = orv::undo::loadPaintDataAndSetTextureData(reader, "1.dat", *canvas, &rect);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    QByteArray expected = after;
    const QByteArray restored = rectOf(before, GetParam(), rect);
    const int rowBytes = 10 * GetParam().bytesPerPixel;
    for (int row = 0; row < 4; ++row)
        expected.replace(((kH - 7 + row) * kW + 2) * GetParam().bytesPerPixel, rowBytes,
                         restored.mid(row * rowBytes, rowBytes));
    EXPECT_EQ(read(*canvas, nullptr), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, UndoDataPixels,
                         ::testing::Values(FormatCase{"rgba8", RGBA8, 4}, FormatCase{"rgba16f", RGBA16F, 8},
                                           FormatCase{"r8", R8, 1}),
                         orv::test::CaseName());

class UndoDataLoad : public orv::test::UndoHarness {
protected:
    void SetUp() override
    {
        UndoHarness::SetUp();
        canvas = std::make_unique<OrvCanvas>(context);
        ASSERT_TRUE(canvas->resize(kW, kH, RGBA8));
        canvas->fillColor(0xFF336699u);
        original = read();
        step = manager->addPackedAction(0, 1, 0, ClearLayerAction(), &rect, false);
        drainIo(); // the session's first number empties the folder
    }
    QByteArray read()
    {
        QByteArray out(canvas->getDataSize(nullptr), Qt::Uninitialized);
        EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        return out;
    }
    const OrvRect rect{0, 0, 4, 4};
    std::unique_ptr<OrvCanvas> canvas;
    QByteArray original;
    ActionFragment* step = nullptr;
};

struct BadDataCase {
    const char* name;
    QByteArray content; // empty: no file at all
};

class UndoDataBadFile : public UndoDataLoad, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(UndoDataBadFile, FailsVisiblyAndLeavesTheCanvas)
{
    if (!GetParam().content.isEmpty())
        writeDataFile("1.dat", GetParam().content);
    const orv::undo::LoadResult loaded = orv::undo::loadPaintDataAndSetTextureData(*saver, "1.dat", *canvas, &rect);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.error.contains("1.dat")) << loaded.error.toStdString();
    EXPECT_EQ(read(), original);
}

INSTANTIATE_TEST_SUITE_P(Files, UndoDataBadFile,
                         ::testing::Values(BadDataCase{"missing", QByteArray()},
                                           BadDataCase{"truncated", QByteArray(4 * 4 * 4 - 1, '\x10')},
                                           BadDataCase{"too_long", QByteArray(4 * 4 * 4 + 4, '\x10')}),
                         orv::test::CaseName());

TEST_F(UndoDataLoad, ReadingWhileTheWriteIsPendingUsesTheCachedBytes)
{
    auto gate = blockIo();
    ASSERT_TRUE(orv::undo::saveLayerRectData(*saver, step, "1.dat", *canvas, &rect));
    canvas->fillColor(0xFF000000u);
    EXPECT_FALSE(dataFileExists("1.dat"));
    const orv::undo::LoadResult loaded = orv::undo::loadPaintDataAndSetTextureData(*saver, "1.dat", *canvas, &rect);
    gate->set_value();
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(canvas->pixelAt(1, 1, false), 0xFF336699u);
    EXPECT_EQ(canvas->pixelAt(8, 8, false), 0xFF000000u);
    drainIo();
    EXPECT_EQ(QFileInfo(dataPath("1.dat")).size(), 4 * 4 * 4);
}

TEST_F(UndoDataLoad, AnEmptyAreaWritesNothing)
{
    const OrvRect empty{3, 3, 3, 9};
    EXPECT_FALSE(orv::undo::saveLayerRectData(*saver, step, "1.dat", *canvas, &empty));
    drainIo();
    EXPECT_FALSE(dataFileExists("1.dat"));
}

TEST_F(UndoDataLoad, PlanesOfLayersAndGroupMasks)
{
    LayerOrGroupItem* masked = h.layer("masked");
    ASSERT_TRUE(masked->layer->createMask());
    LayerOrGroupItem* plain = h.layer("plain");
    LayerOrGroupItem* group = h.group("group");
    EXPECT_EQ(step->genPreDataFileNamesForItems({masked, plain, group}),
              QStringList({"1.0.dat", "1.1.dat", "1.2.dat"}));
    step->preDataCount = 7;
    EXPECT_TRUE(step->genPreDataFileNamesForItems({group}).isEmpty());
    EXPECT_EQ(step->preDataCount, 7);
}

} // namespace
