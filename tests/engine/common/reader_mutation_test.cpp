// Mutants of the layer pixel files and pdata.dat files the program writes,
// through their readers: each is read whole with sections that fit the
// texture it names, or stops at the damage it finds.
#include "DraftIOHelpder.h"
#include "LayerFilePrefetch.h"
#include "PdataFile.h"
#include "PdataHistory.h"
#include "file_test_util.h"
#include "mutation.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

QByteArray layerFile(const QString& path, int version, int width, int height, int bytesPerPixel, quint32 seed)
{
    DraftIOHelpder out;
    EXPECT_TRUE(out.openForWrite(path, version, width, height, true, false, bytesPerPixel == 4));
    // One section that packs well, one that barely does, one pixel.
    const QByteArray even(width * (height / 2) * bytesPerPixel, '\x40');
    const QByteArray noisy = randomBytes(qsizetype(width / 2) * (height / 2) * bytesPerPixel, seed);
    EXPECT_EQ(out.writeNextSection(even.constData(), even.size(), 0, 0, width, height / 2), 0);
    EXPECT_EQ(out.writeNextSection(noisy.constData(), noisy.size(), width / 2, height / 2, width / 2, height / 2), 0);
    const QByteArray one(bytesPerPixel, '\x01');
    EXPECT_EQ(out.writeNextSection(one.constData(), one.size(), width - 1, height - 1, 1, 1), 0);
    out.setContentRect(std::nullopt);
    out.finishWrite();
    return readFile(path);
}

TEST(ReaderMutation, LayerPixelFilesAreReadWholeOrStopAtTheirDamage)
{
    namespace mutation = orv::test::mutation;
    const QString dir = freshDir(QStringLiteral("layer-mutants"));
    const std::vector<QByteArray> seeds{layerFile(dir + "/v2", 2, 64, 32, 4, 7), layerFile(dir + "/v1", 1, 32, 32, 4, 8),
                                        layerFile(dir + "/mask", 2, 48, 16, 1, 9)};
    const QString input = dir + "/mutant";
    mutation::Limits limits;
    limits.mutantsPerSeed = 500;
    mutation::run("layer-pixel-file", seeds, [&](const QByteArray& bytes) {
        if (!mutation::writeInput(input, bytes))
            return mutation::Answer::unclear(QStringLiteral("cannot write the input"));
        const std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(input, nullptr);
        if (!file)
            return mutation::Answer::unclear(QStringLiteral("no answer"));
        if (file->magic != QLatin1String("orv"))
            return mutation::Answer::refuse(QStringLiteral("not a layer pixel file"));
        for (const DraftSection& s : file->sections) {
            const bool fits = s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && int64_t(s.x) + s.w <= file->width
                              && int64_t(s.y) + s.h <= file->height;
            if (!fits)
                return mutation::Answer::unclear(QStringLiteral("section %1,%2 %3x%4 outside %5x%6")
                                                     .arg(s.x).arg(s.y).arg(s.w).arg(s.h)
                                                     .arg(file->width).arg(file->height));
            if (!s.data || !(DraftIOHelpder::sectionHolds(s, 4) || DraftIOHelpder::sectionHolds(s, 1)))
                return mutation::Answer::unclear(QStringLiteral("a section without its pixels"));
        }
        if (file->damaged)
            return mutation::Answer::refuse(QStringLiteral("damaged after %1 sections").arg(file->sections.size()));
        return mutation::Answer::accept();
    }, limits);
}

TEST(ReaderMutation, PdataFilesAreReadRecordByRecordOrStopAtTheirDamage)
{
    namespace mutation = orv::test::mutation;
    const QString draft = freshDir(QStringLiteral("pdata-mutants"));
    BrushData brushes;
    (*brushes.mutable_brushinfos())["pen0"] = brushNamed("pen0");
    // Two flushes: records of strokes and other edits, with their brushes.
    for (int flush = 0; flush < 2; ++flush) {
        DrawData record;
        for (int i = 0; i < 40; ++i)
            *record.add_allactions() = i % 3 == 0 ? stroke("pen0") : layerEdit("L" + std::to_string(i));
        ASSERT_EQ(addPaintDataToPDATA(draft, record, brushes, false), PdataFlushResult::Moved);
    }
    const std::vector<QByteArray> seeds{readFile(draft + "/pdata.dat")};
    const QString input = draft + "/mutant.dat";
    mutation::Limits limits;
    limits.mutantsPerSeed = 1500;
    mutation::run("pdata", seeds, [&](const QByteArray& bytes) {
        if (!mutation::writeInput(input, bytes))
            return mutation::Answer::unclear(QStringLiteral("cannot write the input"));
        PdataFile file(input);
        file.openForRead();
        PdataRecord record;
        int records = 0;
        while (file.readNext(record)) {
            if (record.actionCount < 0 || record.strokeCount < 0 || record.strokeCount > record.actionCount)
                return mutation::Answer::unclear(QStringLiteral("record of %1 edits and %2 strokes")
                                                     .arg(record.actionCount).arg(record.strokeCount));
            ++records;
        }
        if (file.hasError())
            return mutation::Answer::refuse(QStringLiteral("damaged after %1 records").arg(records));
        return records == 2 ? mutation::Answer::accept()
                            : mutation::Answer::refuse(QStringLiteral("ended after %1 records").arg(records));
    }, limits);
}

} // namespace
