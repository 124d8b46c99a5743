// The CMYK model: proofing against Little CMS, the lookup images and their
// cache files with MD5 proof records, and the preparation thread.
#include "EnginePaths.h"
#include "color/CMSFactory.h"
#include "common/FileHelper.h"

#include "color_test_support.h"
#include "log_lines.h"

#include <QTest>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <sched.h>

using namespace colortest;

namespace {

class ColorCmykTest : public ManagerFixture {
protected:
    QString cmykFolder() const { return root.path() + QStringLiteral("/cms/cmyk"); }
};

// A test chart: ramps of each primary and secondary, greys and a colour grid.
QByteArray testChart()
{
    QByteArray chart;
    const auto add = [&](int r, int g, int b, int a) { chart.append(char(r)).append(char(g)).append(char(b)).append(char(a)); };
    for (int v = 0; v < 256; v += 15) {
        add(v, 0, 0, 255), add(0, v, 0, 255), add(0, 0, v, 255);
        add(v, v, 0, 200), add(0, v, v, 100), add(v, 0, v, 50), add(v, v, v, 255);
    }
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51)
                add(r, g, b, (r + g + b) % 256);
    return chart;
}

std::vector<uint> packed(const QByteArray& pixels)
{
    std::vector<uint> out;
    for (int i = 0; i + 3 < pixels.size(); i += 4)
        out.push_back(pack(uchar(pixels[i]), uchar(pixels[i + 1]), uchar(pixels[i + 2]), uchar(pixels[i + 3])));
    return out;
}

// Threads of this process at the lowest priority (nice 19).
int threadsAtTheLowestPriority()
{
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the name: state is the first, nice the seventeenth.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        n += fields.size() > 16 && fields[16].trimmed() == "19";
    }
    return n;
}

// Keeps the calling thread on one processor for the scope, and the threads
// it starts there for good: a spare build started so takes many seconds, and
// whatever comes while it runs comes before its end.
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() { sched_setaffinity(0, sizeof m_before, &m_before); }

private:
    cpu_set_t m_before;
};

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

TEST(ColorCmykNames, DescriptionsBecomePlainFileNameParts)
{
    const struct {
        const char* description;
        const char* part;
    } cases[] = {{"Display P3", "Display P3"},
                 {"../../outside/evil", ".._.._outside_evil"},
                 {"C:\\Windows\\x", "C__Windows_x"},
                 {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
                 {"tab\there\nnew", "tab_here_new"}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorSpaceManager::fileNamePart(QString::fromUtf8(c.description)), QString::fromUtf8(c.part));
    // Long descriptions stay bounded and distinct.
    const QString a = ColorSpaceManager::fileNamePart(QString(300, QLatin1Char('a')));
    const QString b = ColorSpaceManager::fileNamePart(QString(299, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_LE(a.toUtf8().size(), 80);
    EXPECT_NE(a, b);
    EXPECT_LE(ColorSpaceManager::fileNamePart(QString(200, QChar(0x4e2d))).toUtf8().size(), 80);
}

TEST_F(ColorCmykTest, ProofingMatchesLittleCmsAndTheSurfaceImageStaysInItsFolder)
{
    // A monitor whose description would leave the cache folder.
    RgbProfileSpec monitor;
    monitor.primaries = kAdobePrimaries;
    monitor.description = QStringLiteral("../../outside/Evil: Monitor\\27");
    for (Curve& c : monitor.curves)
        c = gammaCurve(2.2);
    const QByteArray surfaceIcc = rgbIcc(monitor);
    ASSERT_EQ(manager->updateSurfaceProfile(writeFile(QStringLiteral("monitor.icc"), surfaceIcc), false).status, 1);

    const QStringList before = filesUnder(root.path());
    {
        LogLines log;
        manager->initCmykColorSpace(true);
        EXPECT_TRUE(LogLines::contains(QStringLiteral("initCmykColorSpace elapsed="))) << LogLines::text();
    }
    const QString surfaceFile
        = cmykFolder() + QStringLiteral("/JapanColor2011Coated.Display P3_.._.._outside_Evil_ Monitor_27");
    EXPECT_TRUE(QFileInfo(surfaceFile).isFile());
    EXPECT_EQ(QFileInfo(surfaceFile).size(), ColorLut::kBytes);
    EXPECT_EQ(store.getKeyValue(surfaceFile + QStringLiteral("_md5")), FileHelper::fileMd5(surfaceFile));
    QStringList added = filesUnder(root.path());
    for (const QString& f : before)
        added.removeAll(f);
    EXPECT_EQ(added, QStringList{surfaceFile}) << "nothing lands outside the cache folder";

    // The canvas in CMYK: each colour goes Display P3 -> CMYK -> monitor, as
    // Little CMS converts it.
    manager->setColorSpace(kCmyk);
    ASSERT_TRUE(manager->isCurrentCmyk());
    const QByteArray chart = testChart();
    auto cmyk = openProfile(cmykIcc()), p3 = openProfile(p3Icc()), shown = openProfile(surfaceIcc);
    const QByteArray expected = CMSFactory::roundTripFloat(true, cmyk.get(), shown.get(), p3.get(), chart);
    LogLines log;
    const std::vector<uint> viaManager = packed(manager->toSurfacePixels(chart));
    EXPECT_FALSE(LogLines::contains(QStringLiteral("rebuilding"))) << "the prepared file is used";
    const std::vector<uint> viaLcms = packed(expected);
    ASSERT_EQ(viaManager.size(), viaLcms.size());
    const std::vector<uint> colours = packed(chart);
    for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(viaManager[i], viaLcms[i]) << std::hex << colours[i];
        EXPECT_EQ(manager->toSurfaceColor(colours[i]), viaLcms[i]);
    }
    const auto records = manager->surfaceGlParams();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first()->lut.size(), QSize(4096, 4096));
    EXPECT_EQ(records.first()->lutKey, QStringLiteral("cms/cmyk/JapanColor2011Coated"));

    // PSD export's CMYK bytes and the sliders' percentages are Little CMS's
    // Display P3 -> CMYK.
    cmsHTRANSFORM toCmyk = cmsCreateTransform(p3.get(), TYPE_RGBA_8, cmyk.get(), TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    QByteArray direct(chart.size(), '\0');
    cmsDoTransform(toCmyk, chart.constData(), direct.data(), cmsUInt32Number(chart.size() / 4));
    cmsDeleteTransform(toCmyk);
    EXPECT_EQ(manager->rgbaPixelsToCmyk(chart), direct);
    const QByteArray white = manager->rgbaToCmykPercent(255, 255, 255, 255);
    ASSERT_EQ(white.size(), 4);
    for (char v : white)
        EXPECT_LE(uchar(v), 100);
    const QByteArray paper = manager->cmykPercentToRgba(0, 0, 0, 0);
    ASSERT_EQ(paper.size(), 4);
    EXPECT_GT(uchar(paper[0]), 230);
    const QByteArray ink = manager->cmykPercentToRgba(0, 0, 0, 100);
    EXPECT_LT(uchar(ink[0]), 80);
}

TEST_F(ColorCmykTest, GamutImagesAreProvenBeforeTheyAreTrusted)
{
    manager->setColorSpace(kCmyk);
    // The colour sliders on a narrow surface prepare the sRGB side.
    const QList<float> red = manager->rgbaToCmyk(pack(255, 0, 0, 255));
    auto srgb = openProfile(srgbIcc()), cmyk = openProfile(cmykIcc());
    cmsHTRANSFORM ref = cmsCreateTransform(srgb.get(), TYPE_RGBA_8, cmyk.get(), TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    const uchar in[4] = {255, 0, 0, 255};
    uchar out[4] = {};
    cmsDoTransform(ref, in, out, 1);
    cmsDeleteTransform(ref);
    ASSERT_EQ(red.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(red[i], out[i] * 100.0f / 255.0f);
    const QList<float> rgba = manager->cmykToRgba({0, 0, 0, 0, 100, 100, 0, 0});
    ASSERT_EQ(rgba.size(), 8);
    EXPECT_GT(rgba[0], 0.9f) << "paper is white";
    EXPECT_LT(rgba[4], 0.35f) << "cyan and magenta absorb red";
    EXPECT_GT(rgba[6], rgba[4]) << "and leave blue";

    const QString gamut = cmykFolder() + QStringLiteral("/JapanColor2011Coated.srgb");
    ASSERT_TRUE(QFileInfo(gamut).isFile());
    const QString md5 = FileHelper::fileMd5(gamut);
    EXPECT_EQ(store.getKeyValue(gamut + QStringLiteral("_md5")), md5);
    // The sRGB gamut image is also the skip test of the preparation.
    {
        LogLines log;
        manager->initCmykColorSpace(true);
        EXPECT_FALSE(LogLines::contains(QStringLiteral("initCmykColorSpace elapsed=")));
    }

    auto cmykIccProfile = CMSFactory::createProfileFromIcc(cmykIcc());
    auto srgbIccProfile = CMSFactory::createProfileFromIcc(srgbIcc());
    // A proven file is loaded as it is.
    {
        LogLines log;
        auto image = manager->gamutLutFor(cmykIccProfile, srgbIccProfile, gamut);
        ASSERT_TRUE(image);
        EXPECT_FALSE(LogLines::contains(QStringLiteral("rebuilding")));
        TransformLut lut(image, QStringLiteral("k"));
        auto s = openProfile(srgbIcc());
        const QByteArray one = CMSFactory::roundTripCmyk(cmyk.get(), s.get(), QByteArray("\x10\x80\xf0\x7f", 4));
        EXPECT_EQ(lut.transformColor(pack(0x10, 0x80, 0xf0, 0x7f)),
                  pack(uchar(one[0]), uchar(one[1]), uchar(one[2]), 0x7f));
    }
    // A changed byte fails the checksum: rebuilt, logged, record matches again.
    {
        QFile f(gamut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(12345);
        const char flipped = char(~f.peek(1).at(0));
        f.write(&flipped, 1);
    }
    ASSERT_NE(FileHelper::fileMd5(gamut), md5);
    {
        LogLines log;
        EXPECT_TRUE(manager->gamutLutFor(cmykIccProfile, srgbIccProfile, gamut));
        EXPECT_TRUE(LogLines::contains(QStringLiteral("failed its checksum; rebuilding"))) << LogLines::text();
    }
    EXPECT_EQ(FileHelper::fileMd5(gamut), md5);
    // A file without its record is not trusted either.
    store.setKeyValue(gamut + QStringLiteral("_md5"), QString());
    {
        LogLines log;
        EXPECT_TRUE(manager->gamutLutFor(cmykIccProfile, srgbIccProfile, gamut));
        EXPECT_TRUE(LogLines::contains(QStringLiteral("rebuilding")));
    }
    EXPECT_EQ(store.getKeyValue(gamut + QStringLiteral("_md5")), md5);
    // A truncated file whose record matches is not an image: deleted.
    {
        QFile f(gamut);
        ASSERT_TRUE(f.resize(ColorLut::kBytes - 4));
    }
    store.setKeyValue(gamut + QStringLiteral("_md5"), FileHelper::fileMd5(gamut));
    {
        LogLines log;
        EXPECT_FALSE(manager->gamutLutFor(cmykIccProfile, srgbIccProfile, gamut));
        EXPECT_TRUE(LogLines::contains(QStringLiteral("wrong size; deleted")));
    }
    EXPECT_FALSE(QFileInfo::exists(gamut));
}

TEST_F(ColorCmykTest, WithoutAProofStoreNothingIsTrusted)
{
    engineServices().keyValueStore = nullptr;
    const QString path = writeFile(QStringLiteral("some-file"), QByteArray("abc"));
    EXPECT_FALSE(manager->isCacheFileValid(path));
    engineServices().keyValueStore = [this] { return &store; };
    store.setKeyValue(path + QStringLiteral("_md5"), FileHelper::fileMd5(path));
    EXPECT_TRUE(manager->isCacheFileValid(path));
    EXPECT_FALSE(manager->isCacheFileValid(root.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(manager->cacheFolder(1), cmykFolder());
    EXPECT_TRUE(QFileInfo(cmykFolder()).isDir());
}

TEST_F(ColorCmykTest, BuildsFromTheIdentityOfAnyEvenPower)
{
    // A small image through the same chain: every entry is Little CMS's
    // round trip of its identity colour, and the file and record exist.
    auto cmyk = CMSFactory::createProfileFromIcc(cmykIcc());
    auto srgb = CMSFactory::createProfileFromIcc(srgbIcc());
    const QString path = manager->cacheFolder(1) + QStringLiteral("/small.srgb");
    auto image = manager->buildGamutLut(cmyk, srgb, 4, path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(64, 64));
    EXPECT_EQ(QFileInfo(path).size(), 64 * 64 * 4);
    EXPECT_EQ(store.getKeyValue(path + QStringLiteral("_md5")), FileHelper::fileMd5(path));
    auto c = openProfile(cmykIcc()), s = openProfile(srgbIcc());
    const QByteArray expected = CMSFactory::roundTripCmyk(c.get(), s.get(), ColorLut::identityBytes(4));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->constBits()), int(image->sizeInBytes())), expected);
    EXPECT_FALSE(manager->buildGamutLut(cmyk, srgb, 5, path)) << "odd powers make no image";
    // A path that cannot be written gives nothing.
    EXPECT_FALSE(manager->buildGamutLut(cmyk, srgb, 4, root.filePath(QStringLiteral("no/such/dir/x"))));
}

// While the preparation thread builds the surface image (held here at its
// proof record, the build's last step), the frame's questions to the manager
// are answered at once instead of waiting for the build.
TEST_F(ColorCmykTest, TheManagerAnswersFramesWhileTheSurfaceImageIsBuilt)
{
    struct HeldStore : KeyValueStore {
        MemoryKeyValueStore* inner = nullptr;
        std::mutex mutex;
        std::condition_variable changed;
        bool writing = false;
        bool released = false;
        QString getKeyValue(const QString& key) override { return inner->getKeyValue(key); }
        void setKeyValue(const QString& key, const QString& value) override
        {
            std::unique_lock<std::mutex> lock(mutex);
            writing = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            inner->setKeyValue(key, value);
        }
        void release()
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
    } held;
    held.inner = &store;
    engineServices().keyValueStore = [&held] { return &held; };
    manager->initCmykColorSpace(false);
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::minutes(5), [&] { return held.writing; }))
            << "the preparation thread never reached its proof record";
    }

    auto answers = std::async(std::launch::async, [&] {
        const quint64 revision = manager->getRevision();
        manager->applyColorSpaceForView(QStringLiteral("Display P3"));
        return revision;
    });
    const bool answered = answers.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    held.release();
    answers.wait();
    EXPECT_TRUE(answered) << "the frame waited for the surface image";
    // The preparation finishes with its record once let go.
    manager.reset();
    engineServices().keyValueStore = [this] { return &store; };
    EXPECT_EQ(filesUnder(cmykFolder()).size(), 1);
}

// A slice loop told to stop gives nothing; one never told gives Little CMS's
// bytes as a call without a stop does.
TEST(ColorCmykRoundTrip, AStopEndsTheRoundTripWithNothing)
{
    auto cmyk = openProfile(cmykIcc()), p3 = openProfile(p3Icc()), srgb = openProfile(srgbIcc());
    const QByteArray identity = ColorLut::identityBytes(4);
    const QByteArray whole = CMSFactory::roundTripFloat(true, cmyk.get(), srgb.get(), p3.get(), identity);
    ASSERT_EQ(whole.size(), identity.size());
    EXPECT_EQ(CMSFactory::roundTripFloat(true, cmyk.get(), srgb.get(), p3.get(), identity, [] { return false; }),
              whole);
    EXPECT_TRUE(CMSFactory::roundTripFloat(true, cmyk.get(), srgb.get(), p3.get(), identity, [] { return true; })
                    .isEmpty());
}

// Opening a draft prepares the CMYK surface image ahead of need: at the
// lowest priority, so it never takes time from the painting, and a CMYK
// canvas that needs the image while it runs does not wait behind it: the
// spare build stops and the canvas's own build makes the image, proven and
// as Little CMS converts.
TEST_F(ColorCmykTest, ASpareSurfaceImageBuildRunsLastAndGivesWayToACanvasThatNeedsIt)
{
    LogLines log;
    {
        OnOneProcessor pinned;
        const int before = threadsAtTheLowestPriority();
        manager->initCmykColorSpace(false, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return threadsAtTheLowestPriority() > before; }, 60000))
            << "no thread of the preparation runs at the lowest priority";
    }

    manager->setColorSpace(kCmyk);
    ASSERT_TRUE(manager->isCurrentCmyk());
    const QByteArray chart = testChart();
    auto shown = std::async(std::launch::async, [&] { return manager->toSurfacePixels(chart); });
    ASSERT_EQ(shown.wait_for(std::chrono::minutes(5)), std::future_status::ready) << "the canvas never got its image";
    auto cmyk = openProfile(cmykIcc()), p3 = openProfile(p3Icc()), srgb = openProfile(srgbIcc());
    EXPECT_EQ(packed(shown.get()), packed(CMSFactory::roundTripFloat(true, cmyk.get(), srgb.get(), p3.get(), chart)));
    ASSERT_TRUE(QTest::qWaitFor([] { return LogLines::contains(QStringLiteral("initCmykColorSpace elapsed=")); },
                                60000));
    EXPECT_TRUE(LogLines::contains(QStringLiteral("spare surface image build gave way"))) << LogLines::text();
    const QStringList files = filesUnder(cmykFolder());
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        EXPECT_EQ(QFileInfo(file).size(), ColorLut::kBytes) << file.toStdString();
        EXPECT_EQ(store.getKeyValue(file + QStringLiteral("_md5")), FileHelper::fileMd5(file)) << file.toStdString();
    }
}

// The program's end does not wait for a spare build: it stops, and leaves
// no file behind.
TEST_F(ColorCmykTest, TheManagersEndStopsASpareBuild)
{
    {
        OnOneProcessor pinned;
        const int before = threadsAtTheLowestPriority();
        manager->initCmykColorSpace(false, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return threadsAtTheLowestPriority() > before; }, 60000));
    }
    auto ended = std::async(std::launch::async, [&] { manager.reset(); });
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the end waited for the build";
    ended.wait();
    const QStringList left = filesUnder(cmykFolder());
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
}
