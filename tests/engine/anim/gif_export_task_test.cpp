// The GIF and image sequence export tasks with a frame source of the test:
// progress, outcome, cancel and write failures, read back by gifsicle,
// ImageMagick and Pillow.
#include "GIFExecuteAsyncTask.h"
#include "ImageSequenceAsyncTask.h"
#include "PaintContext.h"
#include "gif_export_support.h"
#include "gl_fixture.h"
#include "kill_child.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using orv::test::gifTestFrame;
using orv::test::ListFrameProvider;
using orv::test::magickReadGif;
using orv::test::runTool;

namespace {

// Every progress report, in order, as the host receives it.
class ExportProgressRecorder : public PaintHostLink {
public:
    void postEvent(const std::function<void()>& fn) override { fn(); }
    void onDraftProgress(const QString&, int percent) override
    {
        percents.append(percent);
        if (onReport)
            onReport(int(percents.size()));
    }
    QList<int> percents;
    std::function<void(int reports)> onReport;
};

struct ExportTaskOutcome {
    int successes = 0;
    int failures = 0;
    int dones = 0;
    bool doneFlag = true;
    QString message;
    QStringList order;

    ExportTaskCallbacks callbacks()
    {
        ExportTaskCallbacks c;
        c.onSuccess = [this] { ++successes, order << "success"; };
        c.onFailure = [this](QString m) { ++failures, message = m, order << "failure"; };
        c.onDone = [this](bool flag) { ++dones, doneFlag = flag, order << "done"; };
        return c;
    }
};

QList<QImage> exportTestFrames(int n, int w = 64, int h = 40, bool transparent = false)
{
    QList<QImage> frames;
    for (int i = 0; i < n; ++i)
        frames.append(gifTestFrame(w, h, i, transparent));
    return frames;
}

QStringList exportEntriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs body while no file may grow past maxBytes (a full disk), then lifts
// the limit; body's verdict is returned. Runs in this process: a child
// forked from a process with threads could hang on a lock.
bool withFileSizeLimit(rlim_t maxBytes, const std::function<bool()>& body)
{
    rlimit previous{};
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return false;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    const rlimit limit{maxBytes, previous.rlim_max};
    bool verdict = false;
    if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
        verdict = body();
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    std::signal(SIGXFSZ, previousHandler);
    return verdict;
}

class ExportTaskTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        context.callback = &recorder;
        context.beginProgress(PaintContext::kProgressExport, QStringLiteral("export"));
    }
    void TearDown() override { context.callback = nullptr; }

    QTemporaryDir dir;
    ExportProgressRecorder recorder;
    PaintContext context;
    ExportTaskOutcome outcome;
};

} // namespace

// ------------------------------------------------------------------ GIF

TEST_F(ExportTaskTest, GifExportReportsProgressAndWritesEveryFrame)
{
    bool deleted = false;
    auto* provider = new ListFrameProvider(exportTestFrames(4), &deleted);
    const QString gif = dir.filePath("anim.gif");
    runGifExport(&context, provider, outcome.callbacks(), 12, gif, 10, false, false, false, false);

    EXPECT_TRUE(deleted) << "the task owns the provider";
    EXPECT_EQ(recorder.percents, QList<int>({12, 30, 30, 45, 60, 75, 90}));
    EXPECT_EQ(outcome.order, QStringList({"success", "done"}));
    EXPECT_FALSE(outcome.doneFlag);
    QByteArray out;
    ASSERT_EQ(runTool("gifsicle", {"--info", gif}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("4 images")) << out.toStdString();
    EXPECT_TRUE(out.contains("loop forever")) << out.toStdString();
    const auto magick = magickReadGif(gif);
    EXPECT_EQ(magick.frames, 4);
    EXPECT_EQ(magick.delays, QList<int>({8, 8, 8, 8}));
    EXPECT_EQ(magick.iterations, 0);
    EXPECT_EQ(exportEntriesOf(dir.path()), QStringList({"anim.gif"})) << "no temporary file is left";
}

// The child of the kill test below: a long GIF export.
TEST_F(ExportTaskTest, KillChildExportsAGif)
{
    const QString target = qEnvironmentVariable("ORV_GIF_KILL_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as a child of the kill test";
    auto* provider = new ListFrameProvider(exportTestFrames(24, 320, 240));
    orv::test::kill::runChildJob([&] {
        runGifExport(&context, provider, outcome.callbacks(), 12, target, 10, false, false, false, false);
        return outcome.successes == 1;
    });
}

// A GIF export killed at random moments leaves the older file at the
// target, or the whole new one, and nothing beside it.
TEST(GifExportKillTest, AGifExportKilledAnywhereLeavesTheOldFileOrTheWholeNewOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("killed.gif"));
    const QByteArray older("an older animation the export replaces whole or not at all");
    const auto writeOlder = [&] {
        QFile file(target);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(older) == older.size();
    };
    const auto readTarget = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto run = [&](int killAfterMs) {
        return orv::test::kill::runChild(QStringLiteral("ExportTaskTest.KillChildExportsAGif"),
                                         {{QStringLiteral("ORV_GIF_KILL_TARGET"), target}}, killAfterMs);
    };
    ASSERT_TRUE(writeOlder());
    const orv::test::kill::ChildRun whole = run(-1);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.exitCode, 0);
    const QByteArray wholeFile = readTarget();
    QByteArray info;
    ASSERT_EQ(runTool("gifsicle", {"--info", target}, &info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains("24 images")) << info.toStdString();

    int k = 0;
    for (const int at : orv::test::kill::moments(whole.jobMs, 5)) {
        SCOPED_TRACE(k++);
        ASSERT_TRUE(writeOlder());
        run(at);
        const QByteArray now = readTarget();
        EXPECT_TRUE(now == older || now == wholeFile) << now.size() << " bytes at the target";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("killed.gif")});
    }
}

// The task's options as the file shows them.
TEST_F(ExportTaskTest, GifExportOptionsReadBack)
{
    struct Case {
        const char* name;
        bool playOnce;
        bool transparent;
        bool globalPalette;
        int pillowLoop;
        int localTables;
    };
    const Case cases[] = {
        {"looping", false, false, false, 0, 3},
        {"once", true, false, false, -1, 3},
        {"onceGlobalTransparent", true, true, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gif = dir.filePath(QStringLiteral("%1.gif").arg(c.name));
        ExportTaskOutcome result;
        runGifExport(&context, new ListFrameProvider(exportTestFrames(4, 64, 40, c.transparent)), result.callbacks(), 30,
                     gif, 1, c.transparent, c.globalPalette, false, c.playOnce);
        EXPECT_EQ(result.order, QStringList({"success", "done"}));
        QByteArray out;
        ASSERT_EQ(runTool("/usr/bin/python3",
                          {"-c",
                           "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1])\n"
                           "print(im.n_frames, im.info.get('loop', -1), im.info.get('duration'))",
                           gif},
                          &out),
                  0)
            << out.toStdString();
        EXPECT_EQ(out.trimmed(), QStringLiteral("4 %1 30").arg(c.pillowLoop).toUtf8());
        const auto magick = magickReadGif(gif);
        EXPECT_EQ(magick.frames, 4);
        EXPECT_EQ(magick.delays, QList<int>(4, 3));
        EXPECT_EQ(magick.iterations, c.pillowLoop);
        ASSERT_EQ(runTool("gifsicle", {"--info", gif}, &out), 0);
        EXPECT_EQ(out.count("local color table"), c.localTables) << out.toStdString();
        EXPECT_EQ(out.contains("loop"), !c.playOnce) << out.toStdString();
        EXPECT_EQ(out.count("transparent"), c.transparent ? 4 : 0) << out.toStdString();
    }
}

// Nothing to export, a missing frame, a folder that cannot hold the file,
// a cancel midway or during the palette pass: failure, and nothing under
// the target name.
TEST_F(ExportTaskTest, GifExportFailuresLeaveNoFile)
{
    QFile blocker(dir.filePath("notAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        int frames;
        int cancelAt;  // frame index whose fetch sets the stop flag; -1: none
        int missingAt; // frame index handed out null; -1: none
        bool globalPalette;
        QString target;
        QString message;
    };
    const Case cases[] = {
        {"noFrames", 0, -1, -1, false, "empty.gif", ""},
        {"missingFrame", 4, -1, 2, false, "missing.gif", ""},
        {"unwritableFolder", 3, -1, -1, false, "notAFolder/x.gif", "Failed to write GIF file"},
        {"cancelMidway", 5, 2, -1, false, "cancel.gif", ""},
        {"cancelInPalettePass", 5, 3, -1, true, "cancelGlobal.gif", ""},
        {"cancelBeforeFirst", 3, 0, -1, false, "cancelFirst.gif", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.cancelExport = false;
        const QStringList before = exportEntriesOf(dir.path());
        QList<QImage> frames = exportTestFrames(c.frames);
        if (c.missingAt >= 0)
            frames[c.missingAt] = QImage();
        auto* provider = new ListFrameProvider(frames);
        provider->onNext = [&, c](int i) {
            if (i == c.cancelAt)
                context.cancelExport = true;
        };
        ExportTaskOutcome result;
        runGifExport(&context, provider, result.callbacks(), 24, dir.filePath(c.target), 10, false, c.globalPalette,
                     false, false);
        EXPECT_EQ(result.order, QStringList({"failure", "done"}));
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.target)));
        EXPECT_EQ(exportEntriesOf(dir.path()), before) << "no temporary file is left";
    }
}

// Frames are encoded while the next ones are fetched: a cancel that comes
// while frames are still being encoded, or while the last ones are, drops
// the file all the same.
TEST_F(ExportTaskTest, GifExportCancelWhileFramesAreEncoded)
{
    for (int cancelAtReport : {3, 10}) {
        SCOPED_TRACE(cancelAtReport);
        context.cancelExport = false;
        recorder.percents.clear();
        // The third report is the first frame's, the tenth the eighth's.
        recorder.onReport = [&](int reports) {
            if (reports == cancelAtReport)
                context.cancelExport = true;
        };
        const QString gif = dir.filePath("cancelled.gif");
        ExportTaskOutcome result;
        runGifExport(&context, new ListFrameProvider(exportTestFrames(12, 160, 120)), result.callbacks(), 24, gif, 10,
                     false, false, false, false);
        recorder.onReport = nullptr;
        EXPECT_EQ(result.order, QStringList({"failure", "done"}));
        EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gif));
        EXPECT_TRUE(exportEntriesOf(dir.path()).isEmpty()) << exportEntriesOf(dir.path()).join(',').toStdString();
        EXPECT_EQ(recorder.percents.size(), cancelAtReport) << "nothing is reported after the cancel";
    }
    context.cancelExport = false;
}

// Frames encoded side by side give the bytes of one after another: every
// export of the same frames is the same file, whatever the options.
TEST_F(ExportTaskTest, GifExportIsTheSameEveryTime)
{
    struct Case {
        int quality;
        bool transparent;
        bool globalPalette;
        bool dither;
    };
    const Case cases[] = {{10, false, false, false}, {1, true, false, true}, {10, true, true, false}};
    for (const Case& c : cases) {
        const QList<QImage> frames = exportTestFrames(6, 160, 120, c.transparent);
        QByteArray first;
        for (int run = 0; run < 2; ++run) {
            const QString gif = dir.filePath(QStringLiteral("same%1.gif").arg(run));
            ExportTaskOutcome result;
            runGifExport(nullptr, new ListFrameProvider(frames), result.callbacks(), 24, gif, c.quality, c.transparent,
                         c.globalPalette, c.dither, false);
            ASSERT_EQ(result.order, QStringList({"success", "done"}));
            QFile file(gif);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (run == 0)
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << "quality " << c.quality << ", run " << run;
        }
    }
}

// A full disk: every write is checked, and the flush at the end.
TEST_F(ExportTaskTest, GifExportOnAFullDiskFails)
{
    const QString gif = dir.filePath("full.gif");
    const QList<QImage> frames = exportTestFrames(6, 160, 120);
    for (rlim_t limit : {rlim_t(3), rlim_t(4000)}) {
        QString detail; // told after the limit is lifted
        const bool verdict = withFileSizeLimit(limit, [&] {
            ExportTaskOutcome result;
            runGifExport(nullptr, new ListFrameProvider(frames), result.callbacks(), 24, gif, 10, false, false, false,
                         false);
            const bool ok = result.order == QStringList({"failure", "done"}) && !QFileInfo::exists(gif)
                && exportEntriesOf(dir.path()).isEmpty();
            detail = result.order.join(',') + " / " + exportEntriesOf(dir.path()).join(',');
            return ok;
        });
        EXPECT_TRUE(verdict) << "limit " << limit << ": " << detail.toStdString();
    }
}

// ------------------------------------------------------- image sequence

// Frames come premultiplied, as the frame source hands them out, or in
// straight alpha: PNG keeps a half-transparent pixel's colour, JPEG lays the
// frame over white.
TEST_F(ExportTaskTest, SequenceWritesNumberedPicturesOfEveryFrame)
{
    struct Case {
        const char* name;
        int format;
        QImage::Format label;
        const char* suffix;
        const char* magick;
    };
    const Case cases[] = {
        {"png", 1, QImage::Format_RGBA8888_Premultiplied, "png", "PNG"},
        {"pngStraight", 1, QImage::Format_RGBA8888, "png", "PNG"},
        {"jpg", 2, QImage::Format_RGBA8888_Premultiplied, "jpg", "JPEG"},
        {"jpgOtherFormat", 7, QImage::Format_RGBA8888, "jpg", "JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.percents.clear();
        context.beginProgress(PaintContext::kProgressExport, QStringLiteral("export"));
        QList<QImage> frames;
        for (int i = 0; i < 3; ++i) {
            // Blocks of 8x8 pixels, so JPEG's blocks keep them apart:
            // transparent, half-transparent green, the frame's grey, red.
            QImage frame(32, 24, QImage::Format_RGBA8888_Premultiplied);
            frame.fill(QColor(200, 20, 20));
            QPainter painter(&frame);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(0, 0, 8, 8), Qt::transparent);
            painter.fillRect(QRect(8, 0, 8, 8), QColor(40, 200, 100, 128)); // stored premultiplied
            painter.fillRect(QRect(16, 0, 8, 8), QColor(10 * i, 10 * i, 10 * i));
            painter.end();
            frames.append(frame.convertToFormat(c.label));
        }
        const QString out = dir.filePath(QStringLiteral("seq_%1/deeper").arg(c.name));
        ExportTaskOutcome result;
        runImageSequenceExport(&context, new ListFrameProvider(frames), result.callbacks(), out, c.format);
        EXPECT_EQ(result.order, QStringList({"success", "done"}));
        EXPECT_EQ(recorder.percents, QList<int>({25, 30, 50, 70, 90}));
        const QStringList names{QStringLiteral("1.%1").arg(c.suffix), QStringLiteral("2.%1").arg(c.suffix),
                                QStringLiteral("3.%1").arg(c.suffix)};
        EXPECT_EQ(exportEntriesOf(out), names);
        EXPECT_EQ(exportEntriesOf(QFileInfo(out).absolutePath()), QStringList({"deeper"})) << "no staging folder is left";
        for (int i = 0; i < 3; ++i) {
            QByteArray info;
            ASSERT_EQ(runTool("identify",
                              {"-format", "%m %w %h %[fx:int(255*p{3,3}.r)] %[fx:int(255*p{3,3}.a)] "
                                          "%[fx:int(255*p{11,3}.r)] %[fx:int(255*p{11,3}.g)] %[fx:int(255*p{11,3}.b)] "
                                          "%[fx:int(255*p{11,3}.a)] %[fx:int(255*p{19,3}.g)] %[fx:int(255*p{28,18}.r)]",
                               QDir(out).filePath(names[i])},
                              &info),
                      0)
                << info.toStdString();
            const QStringList f = QString::fromUtf8(info).split(' ');
            ASSERT_EQ(f.size(), 11) << info.toStdString();
            EXPECT_EQ(f[0], c.magick);
            EXPECT_EQ(f[1], "32");
            EXPECT_EQ(f[2], "24");
            if (c.format == 1) {
                EXPECT_EQ(f[4].toInt(), 0) << "transparent stays transparent";
                EXPECT_NEAR(f[5].toInt(), 40, 3) << info.toStdString();
                EXPECT_NEAR(f[6].toInt(), 200, 3) << info.toStdString();
                EXPECT_NEAR(f[7].toInt(), 100, 3) << info.toStdString();
                EXPECT_NEAR(f[8].toInt(), 128, 2) << info.toStdString();
            } else {
                EXPECT_GE(f[3].toInt(), 240) << "transparent becomes white: " << info.toStdString();
                // half green over white
                EXPECT_NEAR(f[5].toInt(), (40 * 128 + 255 * 127) / 255, 12) << info.toStdString();
                EXPECT_NEAR(f[6].toInt(), (200 * 128 + 255 * 127) / 255, 12) << info.toStdString();
            }
            EXPECT_NEAR(f[9].toInt(), 10 * i, 8) << "frame " << i << " is the frame of its number";
            EXPECT_NEAR(f[10].toInt(), 200, 8);
        }
    }
}

// A folder that cannot be made, no frames, a missing frame or a cancel:
// failure and no pictures in the target folder.
TEST_F(ExportTaskTest, SequenceFailuresLeaveNothingInTheTarget)
{
    QFile blocker(dir.filePath("notAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString failed = QStringLiteral("Failed to export image sequence");
    struct Case {
        const char* name;
        int frames;
        int cancelAt;
        int missingAt;
        QString target;
        QString message;
    };
    const Case cases[] = {
        {"unwritable", 3, -1, -1, "notAFolder/seq", failed},
        {"noFrames", 0, -1, -1, "empty", failed},
        {"missingFrame", 4, -1, 2, "missing", failed},
        {"cancelMidway", 5, 2, -1, "cancel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.cancelExport = false;
        const QStringList before = exportEntriesOf(dir.path());
        QList<QImage> frames = exportTestFrames(c.frames);
        if (c.missingAt >= 0)
            frames[c.missingAt] = QImage();
        auto* provider = new ListFrameProvider(frames);
        provider->onNext = [&, c](int i) {
            if (i == c.cancelAt)
                context.cancelExport = true;
        };
        ExportTaskOutcome result;
        runImageSequenceExport(&context, provider, result.callbacks(), dir.filePath(c.target), 1);
        EXPECT_EQ(result.order, QStringList({"failure", "done"}));
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.target)));
        EXPECT_EQ(exportEntriesOf(dir.path()), before) << "no staging folder is left";
    }
}

// An earlier export's pictures in the target are replaced, others kept.
TEST_F(ExportTaskTest, SequenceReplacesPicturesOfTheSameName)
{
    const QString out = dir.filePath("seq");
    ASSERT_TRUE(QDir().mkpath(out));
    QImage old(4, 4, QImage::Format_RGB32);
    old.fill(Qt::black);
    ASSERT_TRUE(old.save(QDir(out).filePath("1.png")));
    ASSERT_TRUE(old.save(QDir(out).filePath("notes.png")));
    ExportTaskOutcome result;
    runImageSequenceExport(&context, new ListFrameProvider(exportTestFrames(2)), result.callbacks(), out, 1);
    EXPECT_EQ(result.order, QStringList({"success", "done"}));
    EXPECT_EQ(exportEntriesOf(out), QStringList({"1.png", "2.png", "notes.png"}));
    EXPECT_EQ(QImage(QDir(out).filePath("1.png")).size(), QSize(64, 40));
}

TEST_F(ExportTaskTest, SequenceOnAFullDiskFails)
{
    const QString out = dir.filePath("full");
    const QList<QImage> frames = exportTestFrames(4, 160, 120);
    for (rlim_t limit : {rlim_t(0), rlim_t(300)}) {
        QString detail; // told after the limit is lifted
        const bool verdict = withFileSizeLimit(limit, [&] {
            ExportTaskOutcome result;
            runImageSequenceExport(nullptr, new ListFrameProvider(frames), result.callbacks(), out, 1);
            const bool ok = result.order == QStringList({"failure", "done"}) && !QFileInfo::exists(out)
                && exportEntriesOf(dir.path()).isEmpty();
            detail = result.order.join(',') + " / " + exportEntriesOf(dir.path()).join(',');
            return ok;
        });
        EXPECT_TRUE(verdict) << "limit " << limit << ": " << detail.toStdString();
    }
}

// The last step puts the result under the target name; when that fails
// (here a folder stands where a file goes) the export fails and what stood
// there is left alone.
TEST_F(ExportTaskTest, AFailedMoveOntoTheTargetIsAFailure)
{
    const QString gif = dir.filePath("taken.gif");
    ASSERT_TRUE(QDir().mkpath(QDir(gif).filePath("inside")));
    ExportTaskOutcome gifResult;
    runGifExport(&context, new ListFrameProvider(exportTestFrames(2)), gifResult.callbacks(), 24, gif, 10, false, false,
                 false, false);
    EXPECT_EQ(gifResult.order, QStringList({"failure", "done"}));
    EXPECT_TRUE(QFileInfo(gif).isDir());
    EXPECT_EQ(exportEntriesOf(gif), QStringList({"inside"}));

    const QString out = dir.filePath("seq");
    ASSERT_TRUE(QDir().mkpath(QDir(out).filePath("2.png/inside")));
    ExportTaskOutcome seqResult;
    runImageSequenceExport(&context, new ListFrameProvider(exportTestFrames(3)), seqResult.callbacks(), out, 1);
    EXPECT_EQ(seqResult.order, QStringList({"failure", "done"}));
    EXPECT_EQ(seqResult.message, QStringLiteral("Failed to export image sequence"));
    EXPECT_TRUE(QFileInfo(QDir(out).filePath("2.png")).isDir());
    EXPECT_EQ(exportEntriesOf(QDir(out).filePath("2.png")), QStringList({"inside"}));
    EXPECT_EQ(exportEntriesOf(out), QStringList({"2.png"})) << "nothing is moved when one name is taken";
    EXPECT_EQ(exportEntriesOf(dir.path()), QStringList({"seq", "taken.gif"})) << "no staging folder is left";
}
