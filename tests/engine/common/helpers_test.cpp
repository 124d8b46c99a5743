#include "CommonHelpers.h"
#include "GpuHelper.h"
#include "file_test_util.h"
#include "platform/machine_facts.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <thread>

using namespace orv::test;

TEST(ParseProtoFromFile, ReadsWhatAnIndependentWriterWrote)
{
    const QString path = freshDir("parse") + "/value.dat";
    const ToolResult r = runPython(
        "import sys\nfrom google.protobuf import wrappers_pb2\n"
        "open(sys.argv[1], 'wb').write(wrappers_pb2.StringValue(value='画布 draft').SerializeToString())",
        {path});
    ASSERT_EQ(r.exitCode, 0);
    google::protobuf::StringValue record;
    ASSERT_TRUE(parseProtoFromFile(record, path));
    EXPECT_EQ(record.value(), "画布 draft");
}

TEST(ParseProtoFromFile, MissingEmptyAndBrokenFiles)
{
    const QString dir = freshDir("parsebad");
    writeFile(dir + "/empty", {});
    writeFile(dir + "/garbage", QByteArray("\xff\xff\xff\xff\xff\x01", 6));
    struct Case { const char* name; QString path; bool ok; std::string after; };
    const Case cases[] = {
        {"missing keeps the record", dir + "/missing", false, "previous"},
        {"empty file is an empty record", dir + "/empty", true, ""},
        {"garbage clears the record", dir + "/garbage", false, ""},
        {"a folder is no file", dir, false, "previous"},
    };
    for (const Case& c : cases) {
        google::protobuf::StringValue record;
        record.set_value("previous");
        EXPECT_EQ(parseProtoFromFile(record, c.path), c.ok) << c.name;
        EXPECT_EQ(record.value(), c.after) << c.name;
    }
}

TEST(NewAny, PacksWithTheStandardTypeUrl)
{
    google::protobuf::StringValue record;
    record.set_value("packed");
    std::unique_ptr<google::protobuf::Any> any(newAny(record));
    EXPECT_EQ(any->type_url(), "type.googleapis.com/google.protobuf.StringValue");
    google::protobuf::StringValue back;
    ASSERT_TRUE(any->UnpackTo(&back));
    EXPECT_EQ(back.value(), "packed");
}

TEST(CurrentThreadId, DiffersBetweenThreadsAndIsStablePerThread)
{
    const uint32_t here = currentThreadId();
    EXPECT_EQ(currentThreadId(), here);
    uint32_t there = 0;
    std::thread([&there] { there = currentThreadId(); }).join();
    EXPECT_NE(there, 0u);
    EXPECT_NE(there, here);
}

TEST(ThreeDistinctSeeds, AlwaysPairwiseDifferentAndInRange)
{
    for (int i = 0; i < 2000; ++i) {
        int a = -1, b = -1, c = -1;
        threeDistinctSeeds(a, b, c);
        ASSERT_TRUE(a != b && a != c && b != c) << a << " " << b << " " << c;
        for (int v : {a, b, c}) {
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 2147483646);
        }
    }
}

TEST(RandomShortId, LengthsPaddingAndAlphabet)
{
    struct Case { int length; int expectedSize; QString suffixPattern; };
    const Case cases[] = {
        {0, 0, {}}, {25, 0, {}}, {-3, 0, {}},
        {1, 1, "[A-Za-z0-9_-]$"}, {22, 22, "[A-Za-z0-9_-]$"}, {23, 23, "[A-Za-z0-9_-]=$"}, {24, 24, "[A-Za-z0-9_-]==$"},
    };
    for (const Case& c : cases) {
        const QString id = randomShortId(c.length);
        EXPECT_EQ(id.size(), c.expectedSize) << c.length;
        if (c.expectedSize == 0)
            continue;
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]*" + c.suffixPattern).match(id).hasMatch())
            << c.length << " " << id.toStdString();
    }
    EXPECT_EQ(randomShortId().size(), 22);
}

TEST(RandomShortId, DecodesToAVersionFourUuidWithPythonBase64)
{
    QStringList ids;
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        ids.append(randomShortId());
        seen.insert(ids.last());
    }
    EXPECT_EQ(seen.size(), ids.size());
    const ToolResult r = runPython(
        "import sys, base64, uuid\n"
        "for s in sys.argv[1:]:\n"
        "    u = uuid.UUID(bytes=base64.urlsafe_b64decode(s + '=='))\n"
        "    print(u.version, u.variant == uuid.RFC_4122)\n",
        ids);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromLatin1(r.out).split('\n', Qt::SkipEmptyParts),
              QStringList(QList<QString>(ids.size(), QStringLiteral("4 True"))));
}

namespace {
class FakeAdapters : public orv::platform::MachineFacts {
public:
    bool globalMemoryStatus(orv::platform::MemoryStatus*) const override { return false; }
    bool systemTimes(orv::platform::SystemTimes*) const override { return false; }
    bool diskFreeSpace(const QString&, orv::platform::DiskSpace*) const override { return false; }
    int windowsBuildNumber() const override { return 0; }
    QString processorName() const override { return {}; }
    orv::platform::AdapterMemory adapterMemory() const override
    {
        ++queries;
        return memory;
    }
    bool monitorFacts(orv::platform::MonitorFacts*) const override { return false; }

    orv::platform::AdapterMemory memory;
    mutable int queries = 0;
};
} // namespace

TEST(GpuHelperTest, FiguresOnlyGrowAndUnknownDedicatedMemoryIsAskedAgain)
{
    constexpr uint64_t GiB = 1ull << 30;
    FakeAdapters facts;
    facts.memory = {0, 8 * GiB};
    orv::platform::setMachineFacts(&facts);

    EXPECT_EQ(GpuHelper::maxDedicatedVideoMemory(), 0u);
    EXPECT_EQ(GpuHelper::maxDedicatedVideoMemory(), 0u);
    EXPECT_EQ(facts.queries, 2);
    EXPECT_EQ(GpuHelper::maxSharedSystemMemory(), 8 * GiB);
    EXPECT_EQ(facts.queries, 2); // known: no new query

    facts.memory = {4 * GiB, 2 * GiB};
    EXPECT_EQ(GpuHelper::maxDedicatedVideoMemory(), 4 * GiB);
    EXPECT_EQ(GpuHelper::maxSharedSystemMemory(), 8 * GiB);
    facts.memory = {1 * GiB, 1 * GiB};
    GpuHelper::calcGpu();
    EXPECT_EQ(GpuHelper::maxDedicatedVideoMemory(), 4 * GiB);
    orv::platform::setMachineFacts(nullptr);
}
