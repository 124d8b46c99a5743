// The sound slice models of the frame animation: the pixel geometry of the
// timeline (54 pixels a frame, truncated), values copied from the slice
// once, the frame-rate recompute, and the writes that reach the slice.
#include "manager/AnimationManager.h"
#include "model/AudioModel.h"

#include "IOrvAudioTrackSlice.h"
#include "IOrvAudioWave.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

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
