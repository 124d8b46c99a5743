// Brush usage records: scoring, fading, pruning, and their storage in a real
// engine database, across sessions.
#include "brush_object_test_support.h"

#include "BrushPreloadManager.h"
#include "Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <thread>

namespace orv::test {
namespace {

constexpr int64_t kDay = 86400000;

class BrushUsageTest : public BrushObjectTest {
protected:
    void SetUp() override
    {
        BrushObjectTest::SetUp();
        db = Database::getInstance();
        db->onInit();
    }

    // A manager on the engine database whose clock reads `now`.
    std::unique_ptr<BrushPreloadManager> newManager()
    {
        auto m = std::make_unique<BrushPreloadManager>(BrushPreloadSettings{});
        m->clock = [this] { return now; };
        return m;
    }

    QString stored() { return db->getKeyValue(QStringLiteral("brush_preload_usage_v2")); }
    void store(const QJsonArray& records)
    {
        QJsonObject root{{"version", 2}, {"records", records}};
        db->setKeyValue(QStringLiteral("brush_preload_usage_v2"),
                        QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    }

    Database* db = nullptr;
    int64_t now = kUsageT0;
};

QJsonObject storedRecord(const QString& id, int type, double score, int64_t used, uint64_t count)
{
    return QJsonObject{{"brushId", id},
                       {"brushType", type},
                       {"score", score},
                       {"lastScoreTime", QString::number(used)},
                       {"lastUsedTime", QString::number(used)},
                       {"useCount", QString::number(count)}};
}

TEST_F(BrushUsageTest, RecordKeys)
{
    EXPECT_EQ(BrushPreloadManager::makeRecordKey("abc", 2), QStringLiteral("2:abc"));
    auto m = newManager();
    m->recordBrushUse("abc", 2, kUsageT0);
    m->recordBrushUse("abc", 1, kUsageT0);
    const BrushUsageRecords live = m->liveRecordsCopy();
    EXPECT_EQ(live.size(), 2);
    EXPECT_TRUE(live.contains("2:abc"));
    EXPECT_TRUE(live.contains("1:abc"));
}

TEST_F(BrushUsageTest, ScoringIntervalAndDecay)
{
    auto m = newManager();
    m->recordBrushUse("a", 1, kUsageT0);
    m->recordBrushUse("a", 1, kUsageT0 + 5000);
    BrushUsageRecord r = m->liveRecordsCopy().value("1:a");
    EXPECT_EQ(r.useCount, 2u);
    EXPECT_EQ(r.lastUsedTime, kUsageT0 + 5000);
    EXPECT_DOUBLE_EQ(r.score, 1.0);
    EXPECT_EQ(r.lastScoreTime, kUsageT0);

    m->recordBrushUse("b", 1, kUsageT0);
    m->recordBrushUse("b", 1, kUsageT0 + 10000);
    r = m->liveRecordsCopy().value("1:b");
    EXPECT_NEAR(r.score, 1.9999942696, 1e-9);
    EXPECT_EQ(r.lastScoreTime, kUsageT0 + 10000);

    // The clock went back: the use counts, the score does not.
    m->recordBrushUse("b", 1, kUsageT0 - 60000);
    r = m->liveRecordsCopy().value("1:b");
    EXPECT_EQ(r.useCount, 3u);
    EXPECT_EQ(r.lastUsedTime, kUsageT0 - 60000);
    EXPECT_NEAR(r.score, 1.9999942696, 1e-9);

    BrushUsageRecord three;
    three.brushType = 4;
    three.score = 3.0;
    three.lastScoreTime = kUsageT0;
    EXPECT_NEAR(m->decayedScore(three, kUsageT0 + 7 * kDay), 2.1213203, 1e-6);
    EXPECT_NEAR(m->decayedScore(three, kUsageT0 + 14 * kDay), 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(m->decayedScore(three, kUsageT0 - 1), 3.0);
    three.lastScoreTime = 0;
    EXPECT_DOUBLE_EQ(m->decayedScore(three, kUsageT0 + 14 * kDay), 3.0);
}

TEST_F(BrushUsageTest, UsesOutsideTheRecordedTypesAreIgnored)
{
    auto m = newManager();
    m->recordBrushUse("", 1, kUsageT0);
    m->recordBrushUse("a", 0, kUsageT0);
    m->recordBrushUse("a", 6, kUsageT0);
    EXPECT_TRUE(m->liveRecordsCopy().isEmpty());
    m->recordBrushUse("a", 5, kUsageT0);
    EXPECT_EQ(m->liveRecordsCopy().size(), 1);
}

TEST_F(BrushUsageTest, TheHundredAndFirstKeyDropsTheLowestRecord)
{
    auto m = newManager();
    // Two scored uses each, except "weak", used once and long ago.
    m->recordBrushUse("weak", 1, kUsageT0 - 30 * kDay);
    for (int i = 0; i < 99; ++i) {
        m->recordBrushUse(QString("b%1").arg(i), 1, kUsageT0);
        m->recordBrushUse(QString("b%1").arg(i), 1, kUsageT0 + 10000);
    }
    EXPECT_EQ(m->liveRecordsCopy().size(), 100);
    m->recordBrushUse("newcomer", 1, kUsageT0 + 20000);
    const BrushUsageRecords live = m->liveRecordsCopy();
    EXPECT_EQ(live.size(), 100);
    EXPECT_FALSE(live.contains("1:weak"));
    EXPECT_TRUE(live.contains("1:newcomer"));
}

TEST_F(BrushUsageTest, PruneOrdersByScoreThenLastUseThenUseCount)
{
    BrushPreloadSettings settings;
    settings.maxTotal = 2;
    BrushPreloadManager m(settings);
    BrushUsageRecords set;
    auto put = [&](const char* id, double score, int64_t used, uint64_t count) {
        set.insert(BrushPreloadManager::makeRecordKey(id, 1), {id, 1, score, used, used, count});
    };
    put("low", 1.0, kUsageT0, 50);
    put("older", 2.0, kUsageT0 - 1, 50);
    put("fewer", 2.0, kUsageT0, 1);
    put("best", 2.0, kUsageT0, 2);
    m.pruneRecords(set, kUsageT0);
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains("1:best"));
    EXPECT_TRUE(set.contains("1:fewer"));
}

TEST_F(BrushUsageTest, SavedTextIsCompactJsonWithTimesAsText)
{
    auto m = newManager();
    m->recordBrushUse("abc", 3, kUsageT0);
    db->setKeyValue(QStringLiteral("brush_preload_usage_v1"), QStringLiteral("old"));
    m->saveUsage();
    const QString text = stored();
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(root.value("version").toInt(), 2);
    const QJsonArray records = root.value("records").toArray();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records[0].toObject();
    EXPECT_EQ(r.value("brushId").toString(), QStringLiteral("abc"));
    EXPECT_EQ(r.value("brushType").toInt(), 3);
    EXPECT_DOUBLE_EQ(r.value("score").toDouble(), 1.0);
    EXPECT_EQ(r.value("lastScoreTime").toString(), QString::number(kUsageT0));
    EXPECT_EQ(r.value("lastUsedTime").toString(), QString::number(kUsageT0));
    EXPECT_EQ(r.value("useCount").toString(), QStringLiteral("1"));
    // The older key goes once the new text is verified.
    EXPECT_TRUE(db->getKeyValue(QStringLiteral("brush_preload_usage_v1")).isEmpty());
}

TEST_F(BrushUsageTest, AFailedWriteKeepsTheOlderKey)
{
    auto m = newManager();
    m->recordBrushUse("abc", 1, kUsageT0);
    QString written;
    bool removed = false;
    m->store().set = [&](const QString&, const QString& v) { written = v; };
    m->store().get = [](const QString&) { return QString(); }; // the write did not land
    m->store().remove = [&](const QString&) { removed = true; };
    m->saveUsage();
    EXPECT_FALSE(written.isEmpty());
    EXPECT_FALSE(removed);
}

TEST_F(BrushUsageTest, LoadKeepsOnlyValidRecords)
{
    QJsonObject numberForms{{"brushId", "numbers"}, {"brushType", 2}, {"score", 4.0},
                            {"lastScoreTime", double(kUsageT0)}, {"lastUsedTime", double(kUsageT0)}, {"useCount", 3}};
    QJsonObject typeAsText = storedRecord("typeText", 1, 1.0, kUsageT0, 1);
    typeAsText.insert("brushType", "1");
    QJsonObject noUsed = storedRecord("noUsed", 1, 1.0, kUsageT0, 1);
    noUsed.remove("lastUsedTime");
    store({storedRecord("good", 1, 2.0, kUsageT0, 5), numberForms, typeAsText, noUsed,
           storedRecord("zeroCount", 1, 1.0, kUsageT0, 0), storedRecord("zeroUsed", 1, 1.0, 0, 1),
           storedRecord("type0", 0, 1.0, kUsageT0, 1), storedRecord("type6", 6, 1.0, kUsageT0, 1),
           storedRecord("", 1, 1.0, kUsageT0, 1), storedRecord("good", 1, 7.0, kUsageT0, 9)});
    auto m = newManager();
    m->loadUsage();
    const BrushUsageRecords loaded = m->startupRecordsCopy();
    EXPECT_EQ(loaded.size(), 2) << QStringList(loaded.keys()).join(' ').toStdString();
    // A later element with the same key replaces the earlier one.
    EXPECT_DOUBLE_EQ(loaded.value("1:good").score, 7.0);
    EXPECT_EQ(loaded.value("1:good").useCount, 9u);
    const BrushUsageRecord n = loaded.value("2:numbers");
    EXPECT_EQ(n.lastUsedTime, kUsageT0);
    EXPECT_EQ(n.lastScoreTime, kUsageT0);
    EXPECT_EQ(n.useCount, 3u);
}

TEST_F(BrushUsageTest, UnreadableStoredTextLoadsNothing)
{
    for (const QString& text : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("{\"x\":1}"),
                                QStringLiteral("{\"records\":{}}"), QString()}) {
        db->setKeyValue(QStringLiteral("brush_preload_usage_v2"), text);
        auto m = newManager();
        m->loadUsage();
        EXPECT_TRUE(m->startupRecordsCopy().isEmpty()) << text.toStdString();
    }
}

TEST_F(BrushUsageTest, LoadKeepsTheHundredBestOfMore)
{
    QJsonArray records;
    for (int i = 0; i < 150; ++i)
        records.append(storedRecord(QString("b%1").arg(i, 3, 10, QChar('0')), 1, double(i), kUsageT0, 1));
    store(records);
    auto m = newManager();
    m->loadUsage();
    const BrushUsageRecords loaded = m->startupRecordsCopy();
    EXPECT_EQ(loaded.size(), 100);
    EXPECT_TRUE(loaded.contains("1:b149"));
    EXPECT_TRUE(loaded.contains("1:b050"));
    EXPECT_FALSE(loaded.contains("1:b049"));
}

// Each session is a new manager on the same database, as each run of the
// program is a new process: load and save at start-up, strokes, save at
// close.
TEST_F(BrushUsageTest, UsesCarryOverIntoLaterSessions)
{
    {
        auto first = newManager();
        first->loadUsage();
        first->saveUsage();
        first->recordBrushUse("pen", 1, now);
        first->recordBrushUse("eraser", 2, now);
        first->saveUsage(); // a view closes
    }
    now += kDay;
    {
        auto second = newManager();
        second->loadUsage();
        EXPECT_EQ(second->startupRecordsCopy().size(), 2);
        second->saveUsage(); // the start-up save keeps what was stored
        second->recordBrushUse("pen", 1, now);
        // The process ends here without a view closing (a crash).
    }
    now += kDay;
    {
        auto third = newManager();
        third->loadUsage();
        const BrushUsageRecords loaded = third->startupRecordsCopy();
        ASSERT_EQ(loaded.size(), 2);
        EXPECT_EQ(loaded.value("1:pen").useCount, 1u);
        third->recordBrushUse("pen", 1, now);
        third->saveUsage();
    }
    auto fourth = newManager();
    fourth->loadUsage();
    const BrushUsageRecord pen = fourth->startupRecordsCopy().value("1:pen");
    // Two sessions of use: the older point faded by two days.
    EXPECT_EQ(pen.useCount, 2u);
    EXPECT_NEAR(pen.score, std::pow(0.5, 2.0 / 14.0) + 1.0, 1e-9);
    EXPECT_EQ(pen.lastUsedTime, kUsageT0 + 2 * kDay);
    EXPECT_EQ(fourth->startupRecordsCopy().value("2:eraser").useCount, 1u);
}

TEST_F(BrushUsageTest, UsesFromTheRenderThreadWhileSaving)
{
    auto m = newManager();
    std::atomic<bool> stop{false};
    std::thread strokes([&] {
        for (int i = 0; i < 2000; ++i)
            m->recordBrushUse(QString("b%1").arg(i % 150), 1 + i % 5, kUsageT0 + i * 10000);
        stop = true;
    });
    int saves = 0;
    while (!stop.load() || saves == 0) {
        m->saveUsage();
        ++saves;
    }
    strokes.join();
    m->saveUsage();
    const QJsonArray records = QJsonDocument::fromJson(stored().toUtf8()).object().value("records").toArray();
    EXPECT_EQ(records.size(), 100);
}

} // namespace
} // namespace orv::test
