#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "RecordAudio.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

PaintContext* g_owner = nullptr;
PaintContext* ownerForTest() { return g_owner; }

QList<IOrvAudioWave*> g_cachedWaves;
QString g_cachedFile;
QList<IOrvAudioWave*> cachedWavesForTest(const QString& audioFileName)
{
    return audioFileName == g_cachedFile ? g_cachedWaves : QList<IOrvAudioWave*>();
}

// Sound frame content lists are only compared by address.
SoundFrameContentList* fakeList(int& anchor) { return reinterpret_cast<SoundFrameContentList*>(&anchor); }

// A test owns one paint context as the "current view's"; whatever is left in
// its registry is released with it. A paint context needs a GL context.
class AudioSliceTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_context = std::make_unique<PaintContext>();
        g_owner = m_context.get();
        OrvAudioTrackSlice::setOwnerSource(&ownerForTest);
        OrvAudioTrackSlice::setWaveSource(nullptr);
    }
    void TearDown() override
    {
        releaseAudioSlices(m_context.get());
        OrvAudioTrackSlice::setOwnerSource(nullptr);
        OrvAudioTrackSlice::setWaveSource(nullptr);
        g_owner = nullptr;
        g_cachedWaves.clear();
        m_context.reset();
    }
    QList<OrvAudioTrackSlice*> registry()
    {
        std::lock_guard<std::recursive_mutex> lock(m_context->audioMutex);
        return m_context->audioSliceRegistry;
    }
    std::unique_ptr<PaintContext> m_context;
};

bool isBracelessUuid(const QString& text)
{
    return !text.startsWith(QLatin1Char('{')) && !QUuid::fromString(text).isNull();
}

TEST_F(AudioSliceTest, CreateNamesByIndexWhenNoNameIsGivenAndJoinsTheRegistry)
{
    OrvAudioTrackSlice* unnamed = OrvAudioTrackSlice::create(3, 1.5, 4.0, QStringLiteral("a.m4a"), 0.7f, QString());
    OrvAudioTrackSlice* named = OrvAudioTrackSlice::create(12, 0, 2.0, QStringLiteral("b.m4a"), 0.2f,
                                                            QStringLiteral("Voice"));
    EXPECT_EQ(unnamed->getAudioName(), QStringLiteral("Audio 3"));
    EXPECT_EQ(named->getAudioName(), QStringLiteral("Voice"));
    EXPECT_TRUE(isBracelessUuid(unnamed->getUid())) << unnamed->getUid().toStdString();
    EXPECT_NE(unnamed->getUid(), named->getUid());
    EXPECT_EQ(unnamed->getVolume(), 1.0);
    EXPECT_EQ(unnamed->getStartTime(), 1.5);
    EXPECT_EQ(unnamed->getAudioStartTime(), 0.0);
    EXPECT_EQ(unnamed->getDuration(), 4.0);
    EXPECT_EQ(unnamed->getAudioTotalDuration(), 4.0);
    EXPECT_EQ(unnamed->getIndex(), 3);
    EXPECT_FALSE(unnamed->isAdded());
    EXPECT_FLOAT_EQ(unnamed->getMaxWaveValue(), 0.7f);
    EXPECT_EQ(unnamed->owner(), m_context.get());
    EXPECT_EQ(registry(), (QList<OrvAudioTrackSlice*>{unnamed, named}));
}

TEST_F(AudioSliceTest, CopyToPlaysTheSameAudioUnderANewIdentity)
{
    OrvAudioTrackSlice* source = OrvAudioTrackSlice::create(1, 2.0, 6.0, QStringLiteral("a.m4a"), 0.5f, QString());
    source->setVolume(0.4);
    source->setAudioStartTime(1.25);
    source->setTrackIndex(2);
    source->setDel(true);
    source->setAdded(true);
    source->setAudioTotalDuration(30.0);
    source->getWaves().append(RecordAudio::Wave::create(m_context.get(), 0, 1, {0.1f, 0.2f}));

    OrvAudioTrackSlice* copy = source->copyTo(7, 9.5);
    EXPECT_NE(copy->getUid(), source->getUid());
    EXPECT_TRUE(isBracelessUuid(copy->getUid()));
    EXPECT_EQ(copy->getAudioName(), QStringLiteral("Audio 7"));
    EXPECT_EQ(copy->getIndex(), 7);
    EXPECT_EQ(copy->getStartTime(), 9.5);
    EXPECT_EQ(copy->getVolume(), 0.4);
    EXPECT_EQ(copy->getAudioFileName(), QStringLiteral("a.m4a"));
    EXPECT_EQ(copy->getAudioStartTime(), 1.25);
    EXPECT_EQ(copy->getDuration(), 6.0);
    EXPECT_EQ(copy->getAudioTotalDuration(), 30.0);
    EXPECT_TRUE(copy->isDel());
    EXPECT_EQ(copy->getTrackIndex(), 0);
    EXPECT_FALSE(copy->isAdded());
    EXPECT_EQ(copy->getWaves(), source->getWaves());
    EXPECT_FLOAT_EQ(copy->getMaxWaveValue(), 0.5f);
    EXPECT_EQ(registry().size(), 2);
}

TEST_F(AudioSliceTest, SplitAtKeepsThePartAfterTheCutFromTheStoredFields)
{
    OrvAudioTrackSlice* source = OrvAudioTrackSlice::create(1, 10.0, 6.0, QStringLiteral("a.m4a"), 0.5f, QString());
    source->setAudioStartTime(2.0);
    source->setTrackIndex(3);
    // A binding must not leak into the split: it reads the stored fields.
    int list = 0;
    source->bindTo(fakeList(list), [] { return 100.0; }, [] { return 50.0; }, [] { return 70.0; });

    OrvAudioTrackSlice* tail = source->splitAt(5, 12.0);
    EXPECT_EQ(tail->getStartTime(), 12.0);
    EXPECT_EQ(tail->getAudioStartTime(), 4.0);
    EXPECT_EQ(tail->getDuration(), 4.0);
    EXPECT_TRUE(tail->isAdded());
    EXPECT_EQ(tail->getAudioName(), QStringLiteral("Audio 5"));
    EXPECT_EQ(tail->getIndex(), 5);
    EXPECT_EQ(tail->getTrackIndex(), 3);
    EXPECT_NE(tail->getUid(), source->getUid());
    EXPECT_EQ(tail->boundList(), nullptr);
    // Shortening the source is the caller's step.
    source->unbind(fakeList(list));
    EXPECT_EQ(source->getDuration(), 6.0);
}

TEST_F(AudioSliceTest, BoundGettersFollowTheListAndSettersWriteTheSlice)
{
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 1.0, 2.0, QStringLiteral("a.m4a"), 0, QString());
    int list = 0;
    int otherList = 0;
    double listStart = 8.0;
    slice->bindTo(fakeList(list), [&] { return listStart; }, [] { return 0.5; }, [] { return 3.0; });

    slice->setStartTime(3.0);
    slice->setAudioStartTime(1.0);
    slice->setDuration(9.0);
    EXPECT_EQ(slice->getStartTime(), 8.0);
    listStart = 11.0;
    EXPECT_EQ(slice->getStartTime(), 11.0);
    EXPECT_EQ(slice->getAudioStartTime(), 0.5);
    EXPECT_EQ(slice->getDuration(), 3.0);

    slice->unbind(fakeList(otherList));
    EXPECT_EQ(slice->boundList(), fakeList(list));
    EXPECT_EQ(slice->getStartTime(), 11.0);

    slice->unbind(fakeList(list));
    EXPECT_EQ(slice->boundList(), nullptr);
    EXPECT_EQ(slice->getStartTime(), 3.0);
    EXPECT_EQ(slice->getAudioStartTime(), 1.0);
    EXPECT_EQ(slice->getDuration(), 9.0);
}

TEST_F(AudioSliceTest, CopyConstructorTakesTheBoundValuesAndIsNotBound)
{
    OrvAudioTrackSlice* source = OrvAudioTrackSlice::create(4, 1.0, 2.0, QStringLiteral("a.m4a"), 0.3f, QString());
    source->setAdded(true);
    source->setPcmAudioFilePath(QStringLiteral("/pcm/a.pcm"));
    int list = 0;
    source->bindTo(fakeList(list), [] { return 20.0; }, [] { return 5.0; }, [] { return 7.0; });

    auto* copy = new OrvAudioTrackSlice(*source);
    EXPECT_EQ(copy->getUid(), source->getUid());
    EXPECT_EQ(copy->getAudioName(), source->getAudioName());
    EXPECT_EQ(copy->pcmAudioFilePath(), QStringLiteral("/pcm/a.pcm"));
    EXPECT_TRUE(copy->isAdded());
    EXPECT_EQ(copy->boundList(), nullptr);
    EXPECT_EQ(copy->getStartTime(), 20.0);
    EXPECT_EQ(copy->getAudioStartTime(), 5.0);
    EXPECT_EQ(copy->getDuration(), 7.0);
    // Unbound: its own setters now show.
    copy->setStartTime(1.0);
    EXPECT_EQ(copy->getStartTime(), 1.0);
    EXPECT_EQ(source->getStartTime(), 20.0);
    EXPECT_EQ(registry().size(), 2);
}

TEST_F(AudioSliceTest, ACopyWithoutWavesTakesTheViewsCachedWavesOfItsFile)
{
    IOrvAudioWave* cached = RecordAudio::Wave::create(m_context.get(), 0, 2, {0.5f});
    g_cachedFile = QStringLiteral("a.m4a");
    g_cachedWaves = {cached};
    OrvAudioTrackSlice::setWaveSource(&cachedWavesForTest);

    OrvAudioTrackSlice* bare = OrvAudioTrackSlice::create(1, 0, 2.0, QStringLiteral("a.m4a"), 0, QString());
    OrvAudioTrackSlice* other = OrvAudioTrackSlice::create(2, 0, 2.0, QStringLiteral("b.m4a"), 0, QString());
    OrvAudioTrackSlice* own = OrvAudioTrackSlice::create(3, 0, 2.0, QStringLiteral("a.m4a"), 0, QString());
    IOrvAudioWave* ownWave = RecordAudio::Wave::create(m_context.get(), 0, 1, {0.1f});
    own->getWaves().append(ownWave);

    // Slices belong to the registry: the copies are released with it.
    EXPECT_EQ((new OrvAudioTrackSlice(*bare))->getWaves(), (QList<IOrvAudioWave*>{cached}));
    EXPECT_TRUE((new OrvAudioTrackSlice(*other))->getWaves().isEmpty());
    EXPECT_EQ((new OrvAudioTrackSlice(*own))->getWaves(), (QList<IOrvAudioWave*>{ownWave}));
    // Without the view's cache a copy stays without waves.
    OrvAudioTrackSlice::setWaveSource(nullptr);
    EXPECT_TRUE((new OrvAudioTrackSlice(*bare))->getWaves().isEmpty());
}

// Releasing frees every slice and every adopted wave exactly once, however
// many copies share the waves; the sanitizer build shows leaks and double
// frees.
struct ReleaseCounts {
    std::atomic<int> slices{0};
    std::atomic<int> waves{0};
    std::atomic<int> registryNonEmpty{0};
    std::atomic<int> lockHeld{0};
};
ReleaseCounts* g_counts = nullptr;

class CountedWave : public RecordAudio::Wave {
public:
    ~CountedWave() override { ++g_counts->waves; }
};

class CountedSlice : public OrvAudioTrackSlice {
public:
    ~CountedSlice() override
    {
        ++g_counts->slices;
        PaintContext* context = owner();
        // The registry was emptied before the slices are freed, and its
        // lock is not held while they are.
        std::thread probe([context] {
            if (context->audioMutex.try_lock())
                context->audioMutex.unlock();
            else
                ++g_counts->lockHeld;
        });
        probe.join();
        if (!context->audioSliceRegistry.isEmpty())
            ++g_counts->registryNonEmpty;
    }
};

TEST_F(AudioSliceTest, ReleaseFreesSlicesAndSharedWavesOnceOutsideTheLock)
{
    ReleaseCounts counts;
    g_counts = &counts;
    auto* first = new CountedWave();
    auto* second = new CountedWave();
    adoptAudioWave(m_context.get(), first);
    adoptAudioWave(m_context.get(), second);
    adoptAudioWave(m_context.get(), first); // adopted twice, freed once

    auto* a = new CountedSlice();
    auto* b = new CountedSlice();
    a->getWaves() << first << second;
    // Copies and splits share the wave objects.
    OrvAudioTrackSlice* copy = a->copyTo(2, 1.0);
    OrvAudioTrackSlice* split = copy->splitAt(3, 1.5);
    auto* constructed = new OrvAudioTrackSlice(*split);
    EXPECT_EQ(constructed->getWaves(), a->getWaves());
    EXPECT_EQ(registry().size(), 5);

    releaseAudioSlices(m_context.get());
    EXPECT_EQ(counts.slices.load(), 2);
    EXPECT_EQ(counts.waves.load(), 2);
    EXPECT_EQ(counts.registryNonEmpty.load(), 0);
    EXPECT_EQ(counts.lockHeld.load(), 0);
    EXPECT_TRUE(registry().isEmpty());
    {
        std::lock_guard<std::recursive_mutex> lock(m_context->audioMutex);
        EXPECT_TRUE(m_context->audioWaves.empty());
    }
    // A second release and a null context do nothing.
    releaseAudioSlices(m_context.get());
    releaseAudioSlices(nullptr);
    EXPECT_EQ(counts.slices.load(), 2);
    (void)b;
    g_counts = nullptr;
}

TEST_F(AudioSliceTest, WithoutACurrentViewASliceJoinsNoRegistry)
{
    OrvAudioTrackSlice::setOwnerSource(nullptr);
    std::unique_ptr<OrvAudioTrackSlice> loose(OrvAudioTrackSlice::create(1, 0, 1, QString(), 0, QString()));
    EXPECT_EQ(loose->owner(), nullptr);
    EXPECT_TRUE(registry().isEmpty());
}

TEST(AudioWave, DataIsTheUnsharedPeakList)
{
    RecordAudio::Wave wave(1.0, 2.5, {0.25f, 0.5f, 1.0f});
    const QList<float> shared = wave.data;
    float* peaks = wave.getWaveData();
    ASSERT_EQ(wave.getDataLen(), 3);
    peaks[0] = 0.75f;
    EXPECT_FLOAT_EQ(shared[0], 0.25f);
    EXPECT_FLOAT_EQ(wave.data[0], 0.75f);
    EXPECT_EQ(wave.getStartSec(), 1.0);
    EXPECT_EQ(wave.getEndSec(), 2.5);
    // Made without an owner, the wave stays the caller's.
    std::unique_ptr<RecordAudio::Wave> loose(RecordAudio::Wave::create(nullptr, 0, 1, {}));
    EXPECT_EQ(loose->getDataLen(), 0);
}

} // namespace
