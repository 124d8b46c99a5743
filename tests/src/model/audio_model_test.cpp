// The sound slice models of the frame animation: the pixel geometry of the
// timeline (54 pixels a frame, truncated), values copied from the slice
// once, the frame-rate recompute, and the writes that reach the slice.
#include "manager/AnimationManager.h"
#include "model/AudioModel.h"

#include "IOrvAudioTrackSlice.h"
#include "IOrvAudioWave.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

// QtCore's hook for watching every signal as it is emitted (the one QtTest's
// signal dumper uses): it sees the signals of an object made and announced
// inside one call, before anything outside could connect to it.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject* caller, int signalIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);

namespace audio_model_test {
namespace {

class FakeWave : public IOrvAudioWave {
public:
    FakeWave(double start, double end, std::vector<float> samples) : from(start), to(end), data(std::move(samples)) {}
    double getStartSec() override { return from; }
    double getEndSec() override { return to; }
    float* getWaveData() override { return data.empty() ? nullptr : data.data(); }
    int getDataLen() override { return int(data.size()); }

    double from, to;
    std::vector<float> data;
};

class FakeSlice : public IOrvAudioTrackSlice {
public:
    QString getUid() override { return uid; }
    QString getAudioName() override { return name; }
    void setAudioName(const QString& value) override { name = value; }
    QString getAudioFileName() override { return QStringLiteral("tone.m4a"); }
    double getVolume() override { return volume; }
    void setVolume(double value) override
    {
        volume = value;
        volumeWrites.push_back(value);
    }
    double getStartTime() override { return start; }
    void setStartTime(double value) override { start = value; }
    double getAudioStartTime() override { return audioStart; }
    void setAudioStartTime(double value) override { audioStart = value; }
    double getDuration() override { return duration; }
    void setDuration(double value) override { duration = value; }
    int getTrackIndex() override { return track; }
    void setTrackIndex(int value) override { track = value; }
    bool isDel() override { return false; }
    void setDel(bool) override {}
    int getIndex() override { return 0; }
    void setIndex(int) override {}
    bool isAdded() override { return added; }
    void setAdded(bool value) override { added = value; }
    QList<IOrvAudioWave*>& getWaves() override { return waves; }
    float getMaxWaveValue() override { return maxWave; }
    double getAudioTotalDuration() override { return total; }
    void setAudioTotalDuration(double value) override { total = value; }

    QString uid = QStringLiteral("slice-1");
    QString name = QStringLiteral("tone");
    double volume = 0.8;
    double start = 1.5;
    double audioStart = 0.25;
    double duration = 1.0;
    int track = 2;
    bool added = true;
    float maxWave = 0.9f;
    double total = 2.0;
    QList<IOrvAudioWave*> waves;
    std::vector<double> volumeWrites;
};

// The manager's frame rate is what the models convert with; each test sets
// it through the QML write and puts the old one back.
class AudioModelTest : public ::testing::Test {
protected:
    void SetUp() override { savedRate = orv::app::AnimationManager::instance()->frameRate(); }
    void TearDown() override { orv::app::AnimationManager::instance()->writeFrameRate(savedRate); }
    static void setRate(int rate) { orv::app::AnimationManager::instance()->writeFrameRate(rate); }

    int savedRate = 0;
};

// The signals the GUI thread emits from sound models and audio rows while
// alive, in order, by name.
class EmittedSignals {
public:
    EmittedSignals()
    {
        QMutexLocker lock(&mutex());
        log().clear();
        static QSignalSpyCallbackSet callbacks{&EmittedSignals::note, nullptr, nullptr, nullptr};
        qt_register_signal_spy_callbacks(&callbacks);
    }
    ~EmittedSignals() { qt_register_signal_spy_callbacks(nullptr); }
    static std::vector<std::pair<QObject*, QByteArray>> taken()
    {
        QMutexLocker lock(&mutex());
        return log();
    }

private:
    static void note(QObject* caller, int signalIndex, void**)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (!qobject_cast<orv::app::AudioModel*>(caller) && !qobject_cast<orv::app::AudioListModel*>(caller))
            return;
        // Signal indexes count the signals of the whole class chain in order.
        const QMetaObject* meta = caller->metaObject();
        int seen = 0;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            if (seen++ == signalIndex) {
                QMutexLocker lock(&mutex());
                log().emplace_back(caller, method.name());
                return;
            }
        }
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static std::vector<std::pair<QObject*, QByteArray>>& log()
    {
        static std::vector<std::pair<QObject*, QByteArray>> l;
        return l;
    }
};

} // namespace

TEST_F(AudioModelTest, SecondsBecomeTruncatedPixelsAtFiftyFourAFrame)
{
    struct Case {
        double seconds;
        int rate;
        int pixels;
    };
    const Case cases[] = {
        {1.5, 12, 972},  {1.5, 24, 1944}, {1.0, 12, 648},  {2.0, 12, 1296}, {0.1, 25, 135},
        {3.7, 24, 4795}, // 4795.2
        {1.0, 30, 1619}, // the double is just below 1620
        {0.5, 30, 809},  {2.0, 30, 3239}, {0.0, 30, 0},
        // No rate yet (before the panel's init): no width rather than a division by zero.
        {1.5, 0, 0},     {1.5, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.rate);
        EXPECT_EQ(orv::app::AudioModel::secondsToPixels(c.seconds, c.rate), c.pixels);
    }
    EXPECT_DOUBLE_EQ(orv::app::AudioModel::msPerPixel(12), 1000.0 / 648.0);
    // Back from pixels: 972 px at 12 f/s is the 1.5 s it came from.
    EXPECT_DOUBLE_EQ(orv::app::AudioModel::pixelsToSeconds(972, 12), 1.5);
    EXPECT_DOUBLE_EQ(orv::app::AudioModel::pixelsToSeconds(972, 0), 0.0);
    // Far beyond any timeline the pixels stop at the int's end instead of wrapping.
    EXPECT_EQ(orv::app::AudioModel::secondsToPixels(1e12, 30), std::numeric_limits<int>::max());
}

TEST_F(AudioModelTest, AModelCopiesItsSliceAndItsWaveSegments)
{
    setRate(12);
    FakeSlice slice;
    FakeWave loud(0.0, 0.5, {0.7f, 0.1f});
    FakeWave silent(0.5, 1.0, {});
    FakeWave last(1.0, 1.5, {0.3f});
    slice.waves = {&loud, &silent, &last};
    orv::app::AudioModel model(&slice);

    EXPECT_EQ(model.slice(), &slice);
    EXPECT_EQ(model.frameId(), QStringLiteral("slice-1"));
    EXPECT_EQ(model.name(), QStringLiteral("tone"));
    EXPECT_EQ(model.realPosition(), 972);
    EXPECT_EQ(model.width(), 648);
    EXPECT_TRUE(model.refreshFlag());
    EXPECT_FLOAT_EQ(model.maxWaveValue(), 0.9f);
    EXPECT_DOUBLE_EQ(model.startTime(), 1.5);
    EXPECT_DOUBLE_EQ(model.duration(), 1.0);
    EXPECT_DOUBLE_EQ(model.audioStartTime(), 0.25);
    EXPECT_DOUBLE_EQ(model.audioTotalDuration(), 2.0);
    EXPECT_DOUBLE_EQ(model.volume(), 0.8);
    EXPECT_TRUE(model.isAdded());
    EXPECT_FALSE(model.isNew());
    EXPECT_TRUE(slice.volumeWrites.empty()); // copying the volume writes nothing back

    orv::app::AudioListWaveModel* waves = model.waveModel();
    ASSERT_NE(waves, nullptr);
    ASSERT_EQ(waves->count(), 3);
    const float heights[] = {0.7f, 0.0f, 0.3f}; // a segment without samples has no bar
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        orv::app::AudioWaveModel* wave = waves->get(i);
        EXPECT_EQ(wave->wave(), slice.waves[i]);
        EXPECT_FLOAT_EQ(wave->waveData(), heights[i]);
        EXPECT_DOUBLE_EQ(wave->startSec(), 0.5 * i);
        EXPECT_DOUBLE_EQ(wave->endSec(), 0.5 * (i + 1));
        EXPECT_EQ(wave->parent(), waves);
    }
    EXPECT_EQ(waves->get(1)->dataLen(), 0);

    FakeSlice bare;
    orv::app::AudioModel empty(&bare);
    EXPECT_EQ(empty.waveModel()->count(), 0);
    EXPECT_EQ(empty.waveModel()->rowCount(), 0);
}

// Every model re-derives its pixels from its slice when the rate changes,
// also after the panel moved the clip by hand.
TEST_F(AudioModelTest, ANewFrameRateRecomputesThePixelsOfEveryModel)
{
    setRate(12);
    FakeSlice first, second;
    second.start = 1.0;
    second.duration = 0.5;
    orv::app::AudioModel a(&first), b(&second);
    EXPECT_EQ(a.realPosition(), 972);
    EXPECT_EQ(b.realPosition(), 648);
    a.setRealPosition(5);
    QSignalSpy moved(&a, &orv::app::AudioModel::realPositionChanged);
    QSignalSpy widened(&a, &orv::app::AudioModel::widthChanged);

    setRate(24);
    EXPECT_EQ(a.realPosition(), 1944);
    EXPECT_EQ(a.width(), 1296);
    EXPECT_EQ(b.realPosition(), 1296);
    EXPECT_EQ(b.width(), 648);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(widened.count(), 1);

    setRate(30);
    EXPECT_EQ(b.realPosition(), 1619);
    EXPECT_EQ(b.width(), 809);
}

TEST_F(AudioModelTest, OnlyAChangedVolumeReachesTheSlice)
{
    setRate(12);
    FakeSlice slice;
    orv::app::AudioModel model(&slice);
    QSignalSpy changed(&model, &orv::app::AudioModel::volumeChanged);

    model.setVolume(0.8); // the value it has
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(slice.volumeWrites.empty());

    model.setVolume(0.3);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(slice.volumeWrites.size(), 1u);
    EXPECT_DOUBLE_EQ(slice.volumeWrites[0], 0.3);
    EXPECT_DOUBLE_EQ(slice.getVolume(), 0.3);
}

// Writes that stay in the model: the panel's drag state; and the flag that
// only the manager sets.
TEST_F(AudioModelTest, GeometryWritesStayInTheModel)
{
    setRate(12);
    FakeSlice slice;
    orv::app::AudioModel model(&slice);
    QSignalSpy flag(&model, &orv::app::AudioModel::refreshFlagChanged);
    model.setRealPosition(100);
    model.setWidth(40);
    model.setAudioStartTime(0.75);
    model.setRefreshFlag(true); // unchanged: no signal
    model.setRefreshFlag(false);
    model.setIsNew(true);
    EXPECT_EQ(flag.count(), 1);
    EXPECT_DOUBLE_EQ(slice.start, 1.5);
    EXPECT_DOUBLE_EQ(slice.duration, 1.0);
    EXPECT_DOUBLE_EQ(slice.audioStart, 0.25);
    EXPECT_TRUE(model.isNew());
}

} // namespace audio_model_test

namespace audio_model_test {

// The panel shows a moved clip on its new row at once through a copy: the
// copy announces the name, the place, the width and the refresh toggle it
// takes, each even when unchanged, before the row takes it in; the slice's
// name is left alone.
TEST_F(AudioModelTest, ACopyForAnotherRowAnnouncesWhatItTakesBeforeTheRowShowsIt)
{
    setRate(12);
    auto* manager = orv::app::AnimationManager::instance();
    struct Case {
        const char* name;
        int position; // -1: where the slice puts it
        int width;
        bool flag;
    };
    const Case cases[] = {
        {"as the slice has it", -1, -1, true},
        {"dragged by the panel", 54, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSlice slice;
        orv::app::AudioModel source(&slice);
        if (c.position >= 0)
            source.setRealPosition(c.position);
        if (c.width >= 0)
            source.setWidth(c.width);
        source.setRefreshFlag(c.flag);
        orv::app::AudioListModel* row = manager->audioModel2();
        row->clear();

        std::vector<std::pair<QObject*, QByteArray>> emitted;
        {
            EmittedSignals watch;
            manager->copyAudioModel(1, &source);
            emitted = EmittedSignals::taken();
        }
        ASSERT_EQ(row->count(), 1);
        orv::app::AudioModel* copy = row->get(0);
        ASSERT_NE(copy, &source);
        EXPECT_EQ(copy->slice(), &slice);
        EXPECT_EQ(copy->name(), source.name());
        EXPECT_EQ(copy->realPosition(), source.realPosition());
        EXPECT_EQ(copy->width(), source.width());
        EXPECT_EQ(copy->refreshFlag(), c.flag);
        EXPECT_EQ(slice.name, QStringLiteral("tone"));

        // After its own construction: the four announcements, then the row's insert.
        std::vector<QByteArray> fromCopy;
        int insertedAt = -1;
        int lastOfCopy = -1;
        for (int i = 0; i < int(emitted.size()); ++i) {
            if (emitted[i].first == copy) {
                fromCopy.push_back(emitted[i].second);
                lastOfCopy = i;
            } else if (emitted[i].first == row && emitted[i].second == "rowsInserted" && insertedAt < 0) {
                insertedAt = i;
            }
        }
        ASSERT_GE(fromCopy.size(), 4u);
        const std::vector<QByteArray> announced(fromCopy.end() - 4, fromCopy.end());
        EXPECT_EQ(announced, (std::vector<QByteArray>{"nameChanged", "realPositionChanged", "widthChanged",
                                                      "refreshFlagChanged"}));
        ASSERT_GE(insertedAt, 0);
        EXPECT_LT(lastOfCopy, insertedAt);
        // The copy goes before its slice does.
        row->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace audio_model_test
