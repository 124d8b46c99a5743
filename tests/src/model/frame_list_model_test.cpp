// The frame strip's list model: change sets applied with the fewest row
// changes (batch paths, per-change rules, stopping without rollback),
// snapshots compared by id with a reset fallback, the thumbnail epoch folded
// into one step per event-loop turn, and the thumbnail item's factory.
#include "model/FrameListModel.h"

#include "../manager/layer_view_fixture.h"

#include "paint/OrvFrameThumbView.h"
#include "paint/view/OrvPaintCallback.h"
#include "api/OrvRender.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <thread>
#include <functional>
#include <memory>
#include <optional>

namespace frame_list_model_test {

namespace {

using orv::app::FrameListModel;
using orv::app::FrameModel;

constexpr int kFrameListWaitMs = 10000;

class FrameListStubNode : public OrvRender {
public:
    void render(const RenderState*) override {}
};

// An engine frame: an id, a thumbnail node on request, pictures delivered
// when the test says so.
class FakeFrame : public IOrvFrame {
public:
    explicit FakeFrame(int id) : m_id(id) {}
    int getFrameId() override { return m_id; }
    OrvRender* createFrameThumb() override
    {
        ++thumbsMade;
        return new FrameListStubNode;
    }
    void getThumbImage(std::function<void(QImage&)> callback) override { pending.push_back(std::move(callback)); }

    void deliver(const QImage& image)
    {
        QImage copy = image;
        for (auto& callback : pending)
            callback(copy);
        pending.clear();
    }

    int thumbsMade = 0;
    std::deque<std::function<void(QImage&)>> pending;

private:
    int m_id;
};

// Frames by id, alive for the whole test.
class FramePool {
public:
    FakeFrame* operator()(int id)
    {
        auto& slot = m_frames[id];
        if (!slot)
            slot = std::make_unique<FakeFrame>(id);
        return slot.get();
    }
    QList<IOrvFrame*> list(std::initializer_list<int> ids)
    {
        QList<IOrvFrame*> out;
        for (int id : ids)
            out.append((*this)(id));
        return out;
    }

private:
    std::map<int, std::unique_ptr<FakeFrame>> m_frames;
};

OrvLegacyFrameChange insertOf(FakeFrame* frame, int row, qint64 revision = 0)
{
    OrvLegacyFrameChange c;
    c.type = 0;
    c.frameId = frame->getFrameId();
    c.toIndex = row;
    c.thumbRevision = revision;
    c.frame = frame;
    return c;
}
OrvLegacyFrameChange changeOf(int type, int frameId, int fromIndex = -1, int toIndex = -1, qint64 revision = 0)
{
    OrvLegacyFrameChange c;
    c.type = type;
    c.frameId = frameId;
    c.fromIndex = fromIndex;
    c.toIndex = toIndex;
    c.thumbRevision = revision;
    return c;
}

QList<int> idsOf(const FrameListModel& model)
{
    QList<int> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.append(model.data(model.index(r), FrameListModel::FrameIdRole).toInt());
    return ids;
}

// The id indexes agree with the rows after every operation.
void expectIndexesAgree(const FrameListModel& model)
{
    for (int r = 0; r < model.count(); ++r) {
        FrameModel* m = model.get(r);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(model.rowOfFrameId(m->frameId()), r) << "row " << r;
        EXPECT_EQ(m->parent(), &model);
    }
}

// Model signals in the order they came, coarse enough to compare in a table.
class RowLog {
public:
    explicit RowLog(FrameListModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int a, int b) { events << QStringLiteral("ins %1-%2").arg(a).arg(b); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int a, int b) { events << QStringLiteral("rem %1-%2").arg(a).arg(b); });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context,
                         [this](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                             events << QStringLiteral("mov %1>%2").arg(a).arg(to);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { events << "reset"; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                         [this](const QModelIndex& a, const QModelIndex&, const QList<int>& roles) {
                             events << QStringLiteral("data %1 %2").arg(a.row()).arg(roles.value(0));
                         });
        QObject::connect(model, &FrameListModel::countChanged, &m_context, [this] { ++counts; });
    }
    QStringList events;
    int counts = 0;

private:
    QObject m_context;
};

// Captures the model's log lines.
class FrameListLogCapture {
public:
    FrameListLogCapture()
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        m_previous = qInstallMessageHandler(&FrameListLogCapture::handle);
    }
    ~FrameListLogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        const QString line = QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + text;
        QMutexLocker lock(&s_mutex);
        s_lines << line;
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines; // under s_mutex
    QtMessageHandler m_previous = nullptr;
};

class FrameListModelTest : public ::testing::Test {
protected:
    void SetUp() override { tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal); }
    void TearDown() override
    {
        tester.reset();
        // Let deferred deletes run while the model still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void fill(std::initializer_list<int> ids)
    {
        model.clear();
        model.syncSnapshot(frames.list(ids));
        ASSERT_EQ(model.count(), int(ids.size()));
    }
    // Waits out the pending epoch step of the current turn, if any.
    quint64 settledEpoch()
    {
        QCoreApplication::processEvents();
        return model.thumbnailEpoch();
    }

    FramePool frames;
    FrameListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

struct ChangeSetCase {
    const char* name;
    std::vector<int> start;
    std::function<QList<OrvLegacyFrameChange>(FramePool&)> changes;
    bool result;
    std::vector<int> rows;
    QStringList events;
    bool epoch;
};

TEST_F(FrameListModelTest, ChangeSetsApplyWithTheFewestRowChanges)
{
    const std::vector<ChangeSetCase> cases = {
        {"one insert at the end", {1, 2, 3}, [](FramePool& f) { return QList{insertOf(f(9), 3)}; }, true,
         {1, 2, 3, 9}, {"ins 3-3"}, true},
        {"one insert past the end fails", {1, 2, 3}, [](FramePool& f) { return QList{insertOf(f(9), 4)}; }, false,
         {1, 2, 3}, {}, false},
        {"consecutive inserts become one block", {1, 2, 3},
         [](FramePool& f) { return QList{insertOf(f(8), 3), insertOf(f(9), 4)}; }, true, {1, 2, 3, 8, 9},
         {"ins 3-4"}, true},
        {"block inserted in the middle", {1, 2, 3},
         [](FramePool& f) { return QList{insertOf(f(7), 1), insertOf(f(8), 2), insertOf(f(9), 3)}; }, true,
         {1, 7, 8, 9, 2, 3}, {"ins 1-3"}, true},
        {"gap in inserts: first applied, then fails", {1, 2, 3},
         [](FramePool& f) { return QList{insertOf(f(8), 3), insertOf(f(9), 5)}; }, false, {1, 2, 3, 8},
         {"ins 3-3"}, true},
        {"repeated id in an insert run: per change, fails on the repeat", {1, 2},
         [](FramePool& f) { return QList{insertOf(f(8), 0), insertOf(f(8), 1)}; }, false, {8, 1, 2},
         {"ins 0-0"}, true},
        {"insert of an id already shown fails", {1, 2}, [](FramePool& f) { return QList{insertOf(f(2), 0)}; },
         false, {1, 2}, {}, false},
        {"insert whose frame has another id fails", {1, 2},
         [](FramePool& f) {
             auto c = insertOf(f(9), 0);
             c.frameId = 10;
             return QList{c};
         },
         false, {1, 2}, {}, false},
        {"insert without a frame fails", {1, 2},
         [](FramePool&) { return QList{changeOf(0, 9, -1, 0)}; }, false, {1, 2}, {}, false},
        {"contiguous removes become one block", {1, 2, 3, 4, 5},
         [](FramePool&) { return QList{changeOf(1, 3, 2), changeOf(1, 2, 1), changeOf(1, 4, 3)}; }, true,
         {1, 5}, {"rem 1-3"}, true},
        {"removes of rows 1 and 3: row 1 goes, then the stale index fails", {1, 2, 3, 4, 5},
         [](FramePool&) { return QList{changeOf(1, 2, 1), changeOf(1, 4, 3)}; }, false, {1, 3, 4, 5},
         {"rem 1-1"}, true},
        {"remove of an unknown id fails", {1, 2}, [](FramePool&) { return QList{changeOf(1, 7, 0)}; }, false,
         {1, 2}, {}, false},
        {"remove without an index uses the id's row", {1, 2, 3},
         [](FramePool&) { return QList{changeOf(1, 2, -1)}; }, true, {1, 3}, {"rem 1-1"}, true},
        {"move down", {1, 2, 3, 4}, [](FramePool&) { return QList{changeOf(2, 1, 0, 2)}; }, true, {2, 3, 1, 4},
         {"mov 0>3"}, true},
        {"move up", {1, 2, 3, 4}, [](FramePool&) { return QList{changeOf(2, 4, 3, 1)}; }, true, {1, 4, 2, 3},
         {"mov 3>1"}, true},
        {"move onto its own row changes nothing", {1, 2, 3}, [](FramePool&) { return QList{changeOf(2, 2, 1, 1)}; },
         true, {1, 2, 3}, {}, false},
        {"move past the end fails", {1, 2, 3}, [](FramePool&) { return QList{changeOf(2, 2, 1, 3)}; }, false,
         {1, 2, 3}, {}, false},
        {"move with a stale source row fails", {1, 2, 3}, [](FramePool&) { return QList{changeOf(2, 2, 0, 2)}; },
         false, {1, 2, 3}, {}, false},
        {"content of one frame sets its revision", {1, 2, 3},
         [](FramePool&) { return QList{changeOf(3, 2, -1, -1, 5)}; }, true, {1, 2, 3},
         {QStringLiteral("data 1 %1").arg(FrameListModel::ThumbnailRevisionRole)}, false},
        {"content of every frame steps the epoch", {1, 2, 3, 4, 5},
         [](FramePool&) { return QList{changeOf(3, -1)}; }, true, {1, 2, 3, 4, 5}, {}, true},
        {"content of every frame on an empty list does nothing", {},
         [](FramePool&) { return QList{changeOf(3, -1)}; }, true, {}, {}, false},
        {"content of an unknown id fails", {1}, [](FramePool&) { return QList{changeOf(3, 9, -1, -1, 5)}; },
         false, {1}, {}, false},
        {"kind 4 fails after the earlier changes", {1, 2},
         [](FramePool& f) { return QList{insertOf(f(9), 0), changeOf(4, 1), insertOf(f(8), 0)}; }, false,
         {9, 1, 2}, {"ins 0-0"}, true},
        {"an unknown kind is skipped", {1, 2},
         [](FramePool& f) { return QList{changeOf(7, 1), insertOf(f(9), 2)}; }, true, {1, 2, 9}, {"ins 2-2"},
         true},
        {"mixed set applied in order", {1, 2, 3},
         [](FramePool& f) { return QList{insertOf(f(9), 0), changeOf(1, 2, 2), changeOf(2, 3, 2, 0)}; }, true,
         {3, 9, 1}, {"ins 0-0", "rem 2-2", "mov 2>0"}, true},
    };

    for (const ChangeSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        QList<IOrvFrame*> start;
        for (int id : c.start)
            start.append(frames(id));
        if (!start.isEmpty())
            model.syncSnapshot(start);
        const quint64 epochBefore = settledEpoch();

        OrvLegacyFrameChangeSet set;
        set.changes = c.changes(frames);
        RowLog log(&model);
        EXPECT_EQ(model.applyChangeSet(set), c.result);
        EXPECT_EQ(idsOf(model), QList<int>(c.rows.begin(), c.rows.end()));
        EXPECT_EQ(log.events, c.events);
        const int structural = int(std::count_if(c.events.cbegin(), c.events.cend(), [](const QString& e) {
            return e.startsWith("ins") || e.startsWith("rem");
        }));
        EXPECT_EQ(log.counts, structural);
        expectIndexesAgree(model);
        EXPECT_EQ(settledEpoch(), epochBefore + (c.epoch ? 1 : 0));
    }
}

TEST_F(FrameListModelTest, ChangeSetCarriesRevisionsIntoNewAndExistingRows)
{
    fill({1, 2});
    OrvLegacyFrameChangeSet set;
    set.changes = {insertOf(frames(5), 2, 11), insertOf(frames(6), 3, 12)};
    ASSERT_TRUE(model.applyChangeSet(set));
    EXPECT_EQ(model.data(model.index(2), FrameListModel::ThumbnailRevisionRole).toULongLong(), 11u);
    EXPECT_EQ(model.get(3)->thumbnailRevision(), 12u);

    set.changes = {insertOf(frames(7), 0, 3)};
    ASSERT_TRUE(model.applyChangeSet(set));
    EXPECT_EQ(model.get(0)->thumbnailRevision(), 3u);

    // An equal revision is no change at all.
    QSignalSpy rowSpy(model.get(1), &FrameModel::thumbnailRevisionChanged);
    QSignalSpy dataSpy(&model, &QAbstractItemModel::dataChanged);
    model.setThumbnailRevision(1, 0);
    model.setThumbnailRevision(42, 9);
    EXPECT_EQ(rowSpy.count(), 0);
    EXPECT_EQ(dataSpy.count(), 0);
    model.setThumbnailRevision(1, 4);
    EXPECT_EQ(rowSpy.count(), 1);
    ASSERT_EQ(dataSpy.count(), 1);
    EXPECT_EQ(dataSpy.at(0).at(0).toModelIndex().row(), 1);
}

TEST_F(FrameListModelTest, RemovedRowModelsAreDeletedLaterNotAtOnce)
{
    fill({1, 2, 3, 4});
    QPointer<FrameModel> first = model.get(0);
    QPointer<FrameModel> second = model.get(1);
    OrvLegacyFrameChangeSet set;
    set.changes = {changeOf(1, 1, 0), changeOf(1, 2, 1)};
    ASSERT_TRUE(model.applyChangeSet(set));
    EXPECT_TRUE(first && second); // a view may still hold them in this turn
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

struct SnapshotCase {
    const char* name;
    std::vector<int> start;
    std::vector<int> next;
    QStringList events;
    int counts;
    bool epoch;
};

TEST_F(FrameListModelTest, SnapshotsBecomeRowChanges)
{
    const std::vector<SnapshotCase> cases = {
        {"empty to full in one block", {}, {1, 2, 3}, {"ins 0-2"}, 1, false},
        {"full to empty in one block", {1, 2, 3}, {}, {"rem 0-2"}, 1, false},
        {"identical list only rebinds", {1, 2, 3}, {1, 2, 3}, {}, 0, false},
        {"reorder moves rows", {1, 2, 3}, {3, 1, 2}, {"mov 2>0"}, 0, true},
        {"reverse", {1, 2, 3}, {3, 2, 1}, {"mov 2>0", "mov 2>1"}, 0, true},
        {"remove from the middle", {1, 2, 3, 4}, {1, 4}, {"rem 2-2", "rem 1-1"}, 2, true},
        {"insert and remove", {1, 2, 3}, {4, 1, 3, 5}, {"rem 1-1", "ins 0-0", "ins 3-3"}, 3, true},
        {"all replaced", {1, 2}, {3, 4}, {"rem 1-1", "rem 0-0", "ins 0-0", "ins 1-1"}, 4, true},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        QList<IOrvFrame*> start;
        for (int id : c.start)
            start.append(frames(id));
        if (!start.isEmpty())
            model.syncSnapshot(start);
        const quint64 epochBefore = settledEpoch();
        QHash<int, QPointer<FrameModel>> kept;
        for (int r = 0; r < model.count(); ++r)
            kept.insert(model.get(r)->frameId(), model.get(r));
        model.detachFrames();

        QList<IOrvFrame*> next;
        for (int id : c.next)
            next.append(frames(id));
        RowLog log(&model);
        model.syncSnapshot(next);
        EXPECT_EQ(idsOf(model), QList<int>(c.next.begin(), c.next.end()));
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(log.counts, c.counts);
        expectIndexesAgree(model);
        for (int r = 0; r < model.count(); ++r) {
            FrameModel* m = model.get(r);
            // Frames that stay keep their row model, bound again.
            if (kept.contains(m->frameId())) {
                EXPECT_EQ(kept.value(m->frameId()), m);
            }
            EXPECT_EQ(m->getFrame(), frames(m->frameId()));
        }
        EXPECT_EQ(settledEpoch(), epochBefore + (c.epoch ? 1 : 0));
    }
}

TEST_F(FrameListModelTest, SnapshotKeepsThumbnailStateOfSurvivingFrames)
{
    fill({1, 2, 3});
    model.setThumbnailRevision(2, 7);
    FrameModel* two = model.get(1);
    two->setThumb(QImage(4, 4, QImage::Format_ARGB32));
    model.detachFrames();
    QSignalSpy rebound(two, &FrameModel::frameChanged);
    model.syncSnapshot(frames.list({2, 4}));
    EXPECT_EQ(model.get(0), two);
    EXPECT_EQ(two->thumbnailRevision(), 7u);
    EXPECT_FALSE(two->thumb().isNull());
    EXPECT_EQ(rebound.count(), 1);
    EXPECT_EQ(model.get(1)->thumbnailRevision(), 0u);
}

TEST_F(FrameListModelTest, InvalidSnapshotsAreIgnoredWhole)
{
    fill({1, 2});
    const QList<QList<IOrvFrame*>> bad = {
        {frames(3), nullptr},
        {frames(3), frames(4), frames(3)},
    };
    for (const auto& snapshot : bad) {
        FrameListLogCapture capture;
        RowLog log(&model);
        model.syncSnapshot(snapshot);
        model.resetSnapshot(snapshot);
        EXPECT_EQ(idsOf(model), (QList<int>{1, 2}));
        EXPECT_TRUE(log.events.isEmpty());
        EXPECT_EQ(capture.lines().count("orv.legacyAnimation.model ignored invalid animation frame snapshot"), 2)
            << capture.lines().join('\n').toStdString();
    }
}

TEST_F(FrameListModelTest, ResetSnapshotReplacesEveryRowWithoutEpoch)
{
    fill({1, 2});
    const quint64 epochBefore = settledEpoch();
    QPointer<FrameModel> old = model.get(0);
    model.setThumbnailRevision(1, 3);
    FrameListLogCapture capture;
    RowLog log(&model);
    model.resetSnapshot(frames.list({1, 5, 6}));
    EXPECT_EQ(log.events, QStringList{"reset"});
    EXPECT_EQ(log.counts, 1);
    EXPECT_EQ(idsOf(model), (QList<int>{1, 5, 6}));
    EXPECT_NE(model.get(0), old.data());
    EXPECT_EQ(model.get(0)->thumbnailRevision(), 0u);
    EXPECT_TRUE(capture.lines().contains("orv.legacyAnimation.model resetSnapshot frames 3 modelReset 1"))
        << capture.lines().join('\n').toStdString();
    expectIndexesAgree(model);
    EXPECT_EQ(settledEpoch(), epochBefore);
    EXPECT_TRUE(old);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}

TEST_F(FrameListModelTest, ManyRequestsInOneTurnStepTheEpochOnceAfterTheTurn)
{
    fill({1, 2, 3, 4, 5});
    const quint64 before = settledEpoch();
    QSignalSpy spy(&model, &FrameListModel::thumbnailEpochChanged);
    model.move(0, 4);
    model.remove(1);
    model.markAllContentChanged();
    OrvLegacyFrameChangeSet set;
    set.changes = {insertOf(frames(9), 0), insertOf(frames(8), 1)};
    ASSERT_TRUE(model.applyChangeSet(set));
    model.syncSnapshot(frames.list({8, 9, 3}));
    // Nothing until the event loop turns.
    EXPECT_EQ(model.thumbnailEpoch(), before);
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(kFrameListWaitMs));
    EXPECT_EQ(model.thumbnailEpoch(), before + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);

    // The next turn's request makes the next step.
    model.remove(0);
    ASSERT_TRUE(spy.wait(kFrameListWaitMs));
    EXPECT_EQ(model.thumbnailEpoch(), before + 2);
}

TEST_F(FrameListModelTest, FoldedRequestsAreTracedAsOneBatch)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orv.legacyAnimation.viewport.model.debug=true"));
    fill({1, 2, 3, 4, 5});
    settledEpoch();
    FrameListLogCapture capture;
    QSignalSpy spy(&model, &FrameListModel::thumbnailEpochChanged);
    model.move(3, 4);
    model.remove(1);
    model.move(1, 2);
    ASSERT_TRUE(spy.wait(kFrameListWaitMs));
    QLoggingCategory::setFilterRules(QString());
    const QStringList lines = capture.lines();
    const QStringList emits = lines.filter("stage=EPOCH_EMIT");
    ASSERT_EQ(emits.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(emits[0].contains("requests 3 coalesced 2 reasons \"move|remove\" affectedFirst 1 affectedLast 4"))
        << emits[0].toStdString();
    EXPECT_EQ(lines.filter("stage=STRUCT").size(), 1);
}

TEST_F(FrameListModelTest, QmlInvokablesChangeOnlyTheRows)
{
    EXPECT_EQ(model.get(0), nullptr);
    {
        RowLog log(&model);
        model.clear(); // empty: nothing at all
        model.remove(0);
        model.move(0, 1);
        EXPECT_TRUE(log.events.isEmpty());
        EXPECT_EQ(log.counts, 0);
    }
    fill({1, 2, 3});
    const quint64 epochBefore = settledEpoch();
    RowLog log(&model);
    model.move(0, 2);
    model.move(1, 1);
    model.move(-1, 0);
    model.move(0, 3);
    model.remove(3);
    model.remove(0);
    EXPECT_EQ(model.get(3), nullptr);
    EXPECT_EQ(model.get(-1), nullptr);
    EXPECT_EQ(idsOf(model), (QList<int>{3, 1}));
    EXPECT_EQ(log.events, (QStringList{"mov 0>3", "rem 0-0"}));
    expectIndexesAgree(model);
    EXPECT_EQ(settledEpoch(), epochBefore + 1);
    model.clear();
    EXPECT_EQ(log.events.last(), "reset");
    EXPECT_EQ(model.rowOfFrameId(3), -1);
    EXPECT_EQ(settledEpoch(), epochBefore + 1);
}

TEST_F(FrameListModelTest, RolesAnswerTheRowModel)
{
    fill({4, 6});
    model.setThumbnailRevision(6, 9);
    const QHash<int, QByteArray> names = model.roleNames();
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(257), "frameObject");
    EXPECT_EQ(names.value(258), "frameId");
    EXPECT_EQ(names.value(259), "thumbnailRevision");
    const QModelIndex row = model.index(1);
    EXPECT_EQ(model.data(row, 257).value<FrameModel*>(), model.get(1));
    EXPECT_EQ(model.data(row, Qt::DisplayRole).value<FrameModel*>(), model.get(1));
    EXPECT_EQ(model.data(row, 258).toInt(), 6);
    EXPECT_EQ(model.data(row, 259).toULongLong(), 9u);
    EXPECT_FALSE(model.data(row, 260).isValid());
    EXPECT_FALSE(model.data(model.index(2), 258).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), 258).isValid());
    EXPECT_EQ(model.rowCount(row), 0);
}

TEST(FrameModelTest, BindingFollowsTheFrameId)
{
    FakeFrame one(1);
    FakeFrame oneAgain(1);
    FakeFrame two(2);
    FrameModel model(&one, nullptr);
    EXPECT_EQ(model.frameId(), 1);
    EXPECT_EQ(model.thumbnailRevision(), 0u);
    QSignalSpy spy(&model, &FrameModel::frameChanged);
    model.setFrame(&one);      // same frame
    model.setFrame(&two);      // another id
    model.setFrame(nullptr);
    EXPECT_EQ(spy.count(), 0);
    model.setFrame(&oneAgain);
    EXPECT_EQ(model.getFrame(), &oneAgain);
    model.clearFrame();
    model.clearFrame();
    EXPECT_EQ(model.getFrame(), nullptr);
    EXPECT_EQ(spy.count(), 2);
    model.updateThumb(); // detached: nothing asked
    EXPECT_TRUE(oneAgain.pending.empty());
}

TEST(FrameModelTest, ThumbnailLandsOnlyOnALiveModel)
{
    FakeFrame frame(3);
    auto* model = new FrameModel(&frame, nullptr);
    QSignalSpy spy(model, &FrameModel::thumbChanged);
    model->updateThumb();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    frame.deliver(picture);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model->thumb(), picture);

    model->updateThumb();
    delete model;
    frame.deliver(picture); // must not touch the deleted model
    EXPECT_TRUE(frame.pending.empty());

    // A picture from an engine thread reaches the model on its own thread.
    FrameModel live(&frame, nullptr);
    QSignalSpy liveSpy(&live, &FrameModel::thumbChanged);
    live.updateThumb();
    std::thread worker([&] { frame.deliver(picture); });
    worker.join();
    ASSERT_TRUE(liveSpy.wait(kFrameListWaitMs));
    EXPECT_EQ(live.thumb(), picture);
    auto* gone = new FrameModel(&frame, nullptr);
    gone->updateThumb();
    std::thread late([&] { frame.deliver(picture); });
    late.join();
    delete gone;
    QCoreApplication::processEvents(); // the queued delivery finds no model
}

TEST(FrameModelTest, ThumbFactoryDrawsTheModelsEngineFrame)
{
    auto saved = orv::app::OrvFrameThumbView::thumbFactory();
    FrameListModel::installThumbFactory();
    const auto& factory = orv::app::OrvFrameThumbView::thumbFactory();
    ASSERT_TRUE(factory);
    FakeFrame frame(2);
    FrameModel model(&frame, nullptr);
    bool found = false;
    std::unique_ptr<OrvRender> node(factory(&model, &found));
    EXPECT_TRUE(found);
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(frame.thumbsMade, 1);

    model.clearFrame();
    found = true;
    EXPECT_EQ(factory(&model, &found), nullptr);
    EXPECT_FALSE(found);
    QObject other;
    found = true;
    EXPECT_EQ(factory(&other, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(factory(nullptr, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(frame.thumbsMade, 1);
    orv::app::OrvFrameThumbView::thumbFactory() = saved;
}

// The engine's own frame list: what its change sets and getFrames answers
// make of the model after each edit.
namespace frame_list_engine_test {

using layer_test::kWaitMs;

class FrameListEngineTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        ASSERT_TRUE(showItem());
        ASSERT_TRUE(openOneLayerDraft());
        paint = item->getRender();
        ASSERT_NE(paint, nullptr);
    }
    void TearDown() override
    {
        if (listening)
            orvSetLegacyFrameEventCallbackV2(paint, nullptr);
        LayerViewTest::TearDown();
    }
    QList<IOrvFrame*> enginesFrames()
    {
        auto got = std::make_shared<std::optional<QList<IOrvFrame*>>>();
        paint->getFrames([got](const QList<IOrvFrame*>& frames) { *got = frames; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got->has_value(); }, kWaitMs));
        return got->value_or(QList<IOrvFrame*>{});
    }
    static QList<int> idsOfFrames(const QList<IOrvFrame*>& frames)
    {
        QList<int> ids;
        for (IOrvFrame* f : frames)
            ids << f->getFrameId();
        return ids;
    }

    OrvPaint* paint = nullptr;
    bool listening = false;
};

TEST_F(FrameListEngineTest, ChangeSetsAndSnapshotsFollowTheEnginesEdits)
{
    FrameListModel bySets;
    FrameListModel bySnapshots;
    QAbstractItemModelTester setsTester(&bySets, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester snapshotsTester(&bySnapshots, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto failures = std::make_shared<int>(0);
    auto sets = std::make_shared<int>(0);
    auto snapshots = std::make_shared<int>(0);
    QPointer<FrameListModel> target(&bySets);

    OrvLegacyFrameEventCallbackV2 listener;
    listener.onChangeSet = [target, failures, sets, snapshots](OrvPaint*, const OrvLegacyFrameChangeSet& set) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, failures, sets, snapshots, set] {
                if (!target)
                    return;
                if (set.snapshot) {
                    target->clear();
                    ++*snapshots;
                }
                if (!target->applyChangeSet(set))
                    ++*failures;
                ++*sets;
            },
            Qt::AutoConnection);
    };
    ASSERT_TRUE(orvSetLegacyFrameEventCallbackV2(paint, &listener));
    listening = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return *sets >= 1; }, kWaitMs));

    struct Edit {
        const char* name;
        std::function<void(const QList<int>& ids)> run;
    };
    const std::vector<Edit> edits = {
        {"add", [&](const QList<int>&) { paint->addNewFrame(); }},
        {"add again", [&](const QList<int>&) { paint->addNewFrame(); }},
        {"add a third", [&](const QList<int>&) { paint->addNewFrame(); }},
        {"move first to last", [&](const QList<int>& ids) { paint->moveFrame(0, int(ids.size()) - 1); }},
        {"delete the middle one", [&](const QList<int>& ids) { paint->deleteFrame(ids.value(ids.size() / 2)); }},
    };
    QList<int> ids = idsOfFrames(enginesFrames());
    bySnapshots.syncSnapshot(enginesFrames());
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const int setsBefore = *sets;
        edit.run(ids);
        ASSERT_TRUE(QTest::qWaitFor([&] { return *sets > setsBefore; }, kWaitMs));
        ASSERT_TRUE(answersDelivered());
        const QList<IOrvFrame*> frames = enginesFrames();
        const QList<int> now = idsOfFrames(frames);
        EXPECT_NE(now, ids);
        ids = now;

        QHash<int, QPointer<FrameModel>> kept;
        for (int r = 0; r < bySnapshots.count(); ++r)
            kept.insert(bySnapshots.get(r)->frameId(), bySnapshots.get(r));
        bySnapshots.detachFrames();
        bySnapshots.syncSnapshot(frames);

        EXPECT_EQ(*failures, 0);
        EXPECT_EQ(idsOf(bySets), ids);
        EXPECT_EQ(idsOf(bySnapshots), ids);
        for (int r = 0; r < ids.size(); ++r) {
            EXPECT_EQ(bySets.get(r)->getFrame(), frames.at(r));
            EXPECT_EQ(bySnapshots.get(r)->getFrame(), frames.at(r));
            if (kept.contains(ids.at(r))) {
                EXPECT_EQ(bySnapshots.get(r), kept.value(ids.at(r)).data());
            }
        }
        expectIndexesAgree(bySets);
        expectIndexesAgree(bySnapshots);
    }
    // Only registration sends the whole list; every edit came as changes.
    EXPECT_EQ(*snapshots, 1);
}

} // namespace frame_list_engine_test

} // namespace

} // namespace frame_list_model_test
