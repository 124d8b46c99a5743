// Damaged and hostile brush files: each is refused as a whole with the
// reason, and the reader allocates nothing the file could not hold.
#include "AbrLoad.h"
#include "abr_test_writer.h"
#include "mutation.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace orv::test::abr;

namespace {

// A version 6 file with every section: two tips, two patterns, two presets
// and a hierarchy.
V6Layout fullFile()
{
    V6File f;
    f.tips.push_back({"tip-a", discAlpha(9, 9), 8, false});
    f.tips.push_back({"tip-b", starAlpha(8, 6), 8, true});
    QImage g(4, 4, QImage::Format_Grayscale8);
    g.fill(77);
    QImage rgb(3, 3, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    f.patterns.push_back({"pat-a", QStringLiteral("A"), 1, g, true, g, 1, false});
    f.patterns.push_back({"pat-b", QStringLiteral("B"), 3, rgb, false, {}, 1, true});
    f.descriptor = presetList({preset(QStringLiteral("A"), sampledTip("tip-a", 9, 25)),
                               preset(QStringLiteral("B"), sampledTip("tip-b", 8, 25))});
    f.hasHierarchy = true;
    f.groups = {{QStringLiteral("Set"), {QStringLiteral("A"), QStringLiteral("B")}}};
    return v6File(f);
}

QByteArray v2File()
{
    V12Computed c;
    c.name = QStringLiteral("C");
    V12Sampled s;
    s.name = QStringLiteral("S");
    s.tip.alpha = discAlpha(6, 6);
    return v12File(2, 2, {v12Computed(2, c), v12Sampled(2, s)});
}

QByteArray withI32(QByteArray bytes, int at, int64_t v)
{
    Bytes b;
    b.data = bytes;
    b.setI32(at, v);
    return b.data;
}

// Nested objects, each the one item of the one before.
QByteArray deepDescriptor(int levels)
{
    Desc::Body body = [](Desc& d) { d.lng("leaf", 1); };
    for (int i = 0; i < levels; ++i)
        body = [body](Desc& d) { d.object("next", "deep", body); };
    V6File f;
    f.descriptor = presetList({preset(QStringLiteral("Deep"), computedTip(10, 100, 25), body)});
    return v6File(f).bytes;
}

struct HostileCase {
    std::string what;
    QByteArray bytes;
    // The English reason the message ends with; empty: any reason.
    QString reason;
};

std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases;
    const V6Layout full = fullFile();
    // Cut inside each section: in its header, half-way, one byte short.
    for (const auto& [tag, range] : full.sections) {
        const auto [start, end] = range;
        for (int cut : {start + 14, (start + end) / 2, end - 1})
            cases.push_back({"v6 cut in " + tag.toStdString() + " at " + std::to_string(cut), full.bytes.left(cut),
                             QStringLiteral("Invalid ABR section length")});
    }
    cases.push_back({"v6 cut after the version", full.bytes.left(3), QStringLiteral("Truncated ABR scalar")});
    const QByteArray v2 = v2File();
    for (int cut : {3, 5, 12, int(v2.size() / 2), int(v2.size() - 1)})
        cases.push_back({"v2 cut at " + std::to_string(cut), v2.left(cut), {}});

    // Lengths past the end.
    const int samp = full.sections[0].second.first;
    const int patt = full.sections[1].second.first;
    const int desc = full.sections[2].second.first;
    cases.push_back({"section length past the end", withI32(full.bytes, samp + 8, 0x7FFFFFF0),
                     QStringLiteral("Invalid ABR section length")});
    cases.push_back({"negative section length", withI32(full.bytes, desc + 8, -8),
                     QStringLiteral("Invalid ABR section length")});
    cases.push_back({"tip record length past the end", withI32(full.bytes, samp + 12, 0x7FFFFFF0),
                     QStringLiteral("ABR offset outside file")});
    cases.push_back({"pattern record length past its section", withI32(full.bytes, patt + 12, 0x100000),
                     QStringLiteral("Invalid ABR pattern record length")});
    cases.push_back({"v2 record size past the end", withI32(v2, 6, 0x7FFFFFF0),
                     QStringLiteral("Invalid ABR brush record length")});
    cases.push_back({"v2 negative record size", withI32(v2, 6, -20), QStringLiteral("Invalid ABR brush record length")});
    {
        // A raw tip declaring 30000 x 30000 samples in a small file.
        V6File f;
        f.tips.push_back({"huge", discAlpha(4, 4), 8, false});
        f.descriptor = presetList({preset(QStringLiteral("Huge"), sampledTip("huge", 9, 25))});
        V6Layout l = v6File(f);
        const int rectAt = l.sections[0].second.first + 12 + 4 + 1 + 4 + 10;
        QByteArray bytes = withI32(l.bytes, rectAt + 8, 30000);
        bytes = withI32(bytes, rectAt + 12, 30000);
        cases.push_back({"raw tip larger than the file", bytes, QStringLiteral("Truncated ABR data")});
    }
    {
        // A pattern channel declaring 5000 x 5000 raw samples.
        V6File f;
        QImage g(4, 4, QImage::Format_Grayscale8);
        g.fill(1);
        f.patterns.push_back({"p", QStringLiteral("P"), 1, g, false, {}, 1, false});
        f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25))});
        V6Layout l = v6File(f);
        QByteArray bytes = l.bytes;
        // The channel's bounds are the last 0, 0, 4, 4 in the file.
        const int rectAt = int(bytes.lastIndexOf(QByteArray::fromHex("00000000000000000000000400000004")));
        bytes = withI32(bytes, rectAt + 8, 5000);
        bytes = withI32(bytes, rectAt + 12, 5000);
        cases.push_back({"raw pattern channel larger than the file", bytes, QStringLiteral("Truncated ABR data")});
    }

    // Huge counts.
    {
        V6File f;
        f.descriptor = [](Desc& d) { d.rawItems(Bytes().key("Brsh").code("VlLs").i32(0x7FFFFFFF).data, 1); };
        cases.push_back({"list count of 2^31-1", v6File(f).bytes, QStringLiteral("Invalid ABR descriptor count")});
    }
    {
        V6File f;
        f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25), [](Desc& d) {
            d.rawItems(Bytes().key("many").code("Objc").unicode(QString()).key("null").i32(50000000).data, 1);
        })});
        cases.push_back({"object count past the bytes left", v6File(f).bytes,
                         QStringLiteral("Invalid ABR descriptor count")});
    }
    cases.push_back({"v2 record count of 65535", withI32(v2, 0, 0x0002FFFF).left(v2.size()), {}});
    {
        Bytes b;
        b.u16(1).u16(0xFFFF);
        for (int i = 0; i < 10; ++i)
            b.u16(9).i32(0);
        cases.push_back({"v1 count of 65535 with ten empty records", b.data, {}});
    }

    // Nesting without end.
    cases.push_back({"descriptor nested 200 deep", deepDescriptor(200), QStringLiteral("ABR descriptor nesting too deep")});
    {
        // An object that is its own item again and again, past the end.
        Bytes loop;
        loop.key("Brsh").code("VlLs").i32(1);
        for (int i = 0; i < 300; ++i)
            loop.code("Objc").unicode(QString()).key("loop").i32(1).key("self");
        V6File f;
        f.descriptor = [loop](Desc& d) { d.rawItems(loop.data, 1); };
        cases.push_back({"self-nesting list", v6File(f).bytes, {}});
    }
    {
        V6File f;
        f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25), [](Desc& d) {
            d.boolean("flipX", true);
        })});
        cases.push_back({"option before its switch", v6File(f).bytes,
                         QStringLiteral("ABR descriptor references missing brush parameters")});
    }
    {
        V6File f;
        f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25), [](Desc& d) {
            d.rawItems(Bytes().key("blob").code("tdta").i32(-64).data, 1);
        })});
        cases.push_back({"raw data of negative length", v6File(f).bytes,
                         QStringLiteral("ABR descriptor exceeds section")});
    }
    {
        // Unaligned pattern records whose padding is not zero.
        V6File f;
        QImage g(3, 3, QImage::Format_Grayscale8);
        g.fill(1);
        f.patterns.push_back({"p1", QStringLiteral("P"), 1, g, false, {}, 1, false, 1});
        f.patterns.push_back({"p2", QStringLiteral("Q"), 1, g, false, {}, 1, false, 0});
        f.patternPad = 7;
        f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25))});
        cases.push_back({"bad pattern padding", v6File(f).bytes, QStringLiteral("Invalid ABR pattern padding")});
    }
    // Unknown versions.
    for (int v : {0, 3, 5, 11, 0xFFFF}) {
        QByteArray bytes = full.bytes;
        bytes[0] = char(v >> 8);
        bytes[1] = char(v);
        cases.push_back({"version " + std::to_string(v), bytes, QStringLiteral("Unsupported ABR version")});
    }
    {
        QByteArray bytes = full.bytes;
        bytes[3] = 7;
        cases.push_back({"subversion 7", bytes, QStringLiteral("Unsupported ABR version")});
    }
    return cases;
}

TEST(AbrHostileTest, EveryHostileFileIsRefusedWithItsReason)
{
    // The untouched files load: every case below is its damage alone.
    {
        QTemporaryDir dir;
        for (const QByteArray& good : {fullFile().bytes, v2File()}) {
            QBuffer buffer;
            buffer.setData(good);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            QString error;
            ASSERT_NE(AbrLoad::load(&buffer, dir.path(), &error), nullptr) << error.toStdString();
        }
    }
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QString error;
        const auto result = AbrLoad::load(&buffer, dir.path(), &error);
        EXPECT_EQ(result, nullptr);
        EXPECT_TRUE(error.startsWith(QStringLiteral("ABR文件损坏或不支持："))) << error.toStdString();
        if (!c.reason.isEmpty())
            EXPECT_EQ(error, QStringLiteral("ABR文件损坏或不支持：") + c.reason);
    }
}

} // namespace

namespace {

// A pattern channel of an unknown sample depth over bounds of 2^31-1 on
// each side: the depth scales the channel's size, so it is refused before
// the size is reckoned (the hostile-input copy of the reader stops at a
// signed overflow). The pattern goes without its texture; the rest of the
// file loads.
TEST(AbrHostileTest, APatternChannelOfAnUnknownDepthIsSkippedBeforeItsSizeIsReckoned)
{
    V6File f;
    QImage g(4, 4, QImage::Format_Grayscale8);
    g.fill(1);
    f.patterns.push_back({"p", QStringLiteral("P"), 1, g, false, {}, 1, false});
    f.descriptor = presetList({preset(QStringLiteral("C"), computedTip(10, 100, 25))});
    QByteArray bytes = v6File(f).bytes;
    // The channel's bounds are the last 0, 0, 4, 4 in the file, its depth
    // the two bytes after them.
    const int rectAt = int(bytes.lastIndexOf(QByteArray::fromHex("00000000000000000000000400000004")));
    ASSERT_GT(rectAt, 0);
    bytes = withI32(bytes, rectAt + 8, 0x7FFFFFFF);
    bytes = withI32(bytes, rectAt + 12, 0x7FFFFFFF);
    bytes[rectAt + 16] = char(0xFF);
    bytes[rectAt + 17] = char(0xFF);

    QTemporaryDir dir;
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    EXPECT_NE(AbrLoad::load(&buffer, dir.path(), &error), nullptr) << error.toStdString();
}

} // namespace

namespace {

// Mutants of the files the tests' own writer makes, through the reader:
// each gets a result whose images stay in their folder, or a refusal that
// says the file is damaged.
TEST(AbrMutationTest, MutantsOfOurOwnFilesGetAResultOrAClearRefusal)
{
    namespace mutation = orv::test::mutation;
    mutation::Limits limits;
    limits.mutantsPerSeed = 1000;
    const mutation::Tally tally = mutation::run("abr", {fullFile().bytes, v2File()}, [](const QByteArray& bytes) {
        QTemporaryDir dir;
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return mutation::Answer::unclear(QStringLiteral("buffer"));
        QString error;
        const auto result = AbrLoad::load(&buffer, dir.path(), &error);
        if (!result) {
            if (!error.startsWith(QStringLiteral("ABR文件损坏或不支持：")))
                return mutation::Answer::unclear(QStringLiteral("refused with \"%1\"").arg(error));
            return mutation::Answer::refuse(error);
        }
        // Whatever was written is a plain file of the folder itself.
        const QFileInfoList written = QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : written) {
            if (!entry.isFile())
                return mutation::Answer::unclear(QStringLiteral("wrote %1").arg(entry.fileName()));
        }
        return mutation::Answer::accept();
    }, limits);
    EXPECT_EQ(tally.inputs, 2 + 2 * limits.mutantsPerSeed);
}

} // namespace
