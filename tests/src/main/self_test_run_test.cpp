// Runs of the QML load self-test into a temporary folder: the report, the
// screenshot and the result.
#include "main/QmlLoadSelfTest.h"
#include "main/QmlRegistration.h"

#include "qml_test_util.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

namespace {

using orv::app::runQmlLoadSelfTest;
using orv::app::selfTestScreens;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const QString kReport = QStringLiteral("/orvwebview-verification.txt");
const QString kScreenshot = QStringLiteral("/orvwebview-verification.png");
const QString kChannelLine = QStringLiteral(" VedaDizi / JavaScript / host qrc WebChannel");
const QString kCompositionLine = QStringLiteral(" Web page and QML overlay composition");

// An engine prepared as main prepares it for the self-test.
struct PreparedEngine {
    PreparedEngine()
    {
        orv::test::registerQmlTypesOnce();
        orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
    }
    QQmlEngine engine;
};

using orv::test::readFile;

QStringList reportLines(const QString& dir)
{
    QString text = QString::fromUtf8(readFile(dir + kReport));
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool isVerdict(const QString& line)
{
    return line.startsWith(QLatin1String("PASS ")) || line.startsWith(QLatin1String("FAIL "));
}

// The screens that show web pages: this binary never loads the web view
// plug-in, so they fail here with an error naming its module (the screen-file
// test compiles them with the plug-in).
const QStringList kWebScreens{QStringLiteral("window/CourseDetailWindow.qml"), QStringLiteral("window/WebWindow.qml")};

// Checks the screen lines at the start of the report: PASS for a screen in
// the resource tree, FAIL and its error text for one that is not or that
// needs the web view's module. Returns the index of the first line after them.
qsizetype expectScreenLines(const QStringList& lines, const QStringList& screens)
{
    qsizetype i = 0;
    for (const QString& screen : screens) {
        const bool exists = QFile::exists(QStringLiteral(":/") + screen);
        const bool passes = exists && !kWebScreens.contains(screen);
        EXPECT_LT(i, lines.size()) << "no line for " << screen.toStdString();
        if (i >= lines.size())
            return i;
        EXPECT_EQ(lines[i], QString(QLatin1String(passes ? "PASS " : "FAIL ") + screen));
        ++i;
        if (passes)
            continue;
        EXPECT_LT(i, lines.size());
        if (i >= lines.size())
            return i;
        EXPECT_TRUE(lines[i].contains(QStringLiteral("qrc:/") + screen)) << lines[i].toStdString();
        QString error;
        while (i < lines.size() && !isVerdict(lines[i]))
            error += lines[i++];
        if (exists)
            EXPECT_TRUE(error.contains(QStringLiteral("ROvuZiv"))) << error.toStdString();
    }
    return i;
}

TEST(SelfTestRun, WithoutWebTypesReportsTheScreensInOrderAndTheFixtureFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A longer report of an earlier run must not survive.
    {
        QFile stale(dir.path() + kReport);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(8192, 'x'));
    }
    PreparedEngine prepared;
    const QStringList screens = selfTestScreens();

    CaptureStdout();
    const int result = runQmlLoadSelfTest(prepared.engine, dir.path());
    const QString printed = QString::fromStdString(GetCapturedStdout());

    EXPECT_EQ(result, 1);
    const QStringList lines = reportLines(dir.path());
    const qsizetype next = expectScreenLines(lines, screens);
    ASSERT_EQ(next + 1, lines.size()) << lines.join(QLatin1Char('\n')).toStdString();
    const QString prefix = QStringLiteral("FAIL runtime fixture: ");
    EXPECT_TRUE(lines[next].startsWith(prefix));
    EXPECT_GT(lines[next].size(), prefix.size()) << "the fixture line carries the component's error";
    EXPECT_FALSE(QFile::exists(dir.path() + kScreenshot));
    EXPECT_EQ(printed.toUtf8(), readFile(dir.path() + kReport));
}

TEST(SelfTestRun, MissingScreenFailsWithItsErrorAndTheNextScreensStillCompile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PreparedEngine prepared;
    const QStringList screens{QStringLiteral("window/NoSuchWindow.qml"), QStringLiteral("main.qml"),
                              QStringLiteral("window/TestWindow.qml")};

    EXPECT_EQ(runQmlLoadSelfTest(prepared.engine, dir.path(), screens), 1);

    const QStringList lines = reportLines(dir.path());
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("FAIL window/NoSuchWindow.qml"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("qrc:/window/NoSuchWindow.qml"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("PASS main.qml"));
    EXPECT_EQ(lines[3], QStringLiteral("PASS window/TestWindow.qml"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("FAIL runtime fixture: ")));
}

TEST(SelfTestRun, ReportThatCannotBeOpenedGivesOneAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The report's name is taken by a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(kReport.mid(1)));
    const QString missingFolder = dir.path() + QStringLiteral("/no-such-folder");
    PreparedEngine prepared;

    for (const QString& out : {dir.path(), missingFolder}) {
        CaptureStdout();
        EXPECT_EQ(runQmlLoadSelfTest(prepared.engine, out), 1) << out.toStdString();
        EXPECT_EQ(GetCapturedStdout(), std::string());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{kReport.mid(1)});
    EXPECT_TRUE(QDir(dir.path() + kReport).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

// A stand-in for the web view plug-in's module, in a folder of its own: its
// WebEngineView draws the page's background when the page sets one, passes
// the page's echo request to the host object over the web channel, and
// evaluates the self-test's question against the page's answer.
struct FakeWebView {
    const char* backendName = "VedaDizi";
    bool drawsPage = true;
};

bool writeFakeModule(const QString& root, const FakeWebView& fake)
{
    if (!QDir(root).mkpath(QStringLiteral("ROvuZiv")))
        return false;
    QFile qmldir(root + QStringLiteral("/ROvuZiv/qmldir"));
    QFile view(root + QStringLiteral("/ROvuZiv/WebEngineView.qml"));
    if (!qmldir.open(QIODevice::WriteOnly) || !view.open(QIODevice::WriteOnly))
        return false;
    qmldir.write("module ROvuZiv\nWebEngineView 1.0 WebEngineView.qml\n");
    QByteArray text = R"(
        import QtQuick
        Rectangle {
            id: view
            property var webChannel
            property string backendName: "@BACKEND@"
            property string reply
            color: "white"
            function loadHtml(html, baseUrl) {
                if (@DRAWS@ && html.indexOf("background: red") >= 0)
                    color = "red"
                if (baseUrl.toString() === "qrc:/html/"
                        && html.indexOf("<script src=\"qrc:/js/qwebchannel.js\">") >= 0
                        && html.indexOf("echo(\"hello\"") >= 0)
                    Qt.callLater(function () { view.reply = webChannel.registeredObjects[0].echo("hello") })
            }
            function runJavaScript(script, callback) {
                var result = new Function("window", "return " + script)({ reply: view.reply })
                Qt.callLater(function () { callback(result) })
            }
        }
    )";
    text.replace("@BACKEND@", fake.backendName);
    text.replace("@DRAWS@", fake.drawsPage ? "true" : "false");
    return view.write(text) == text.size();
}

struct FakeRunCase {
    const char* name;
    FakeWebView fake;
    bool channelPasses;
    bool compositionPasses;
};

class SelfTestFake : public ::testing::Test {
protected:
    // Runs the self-test against the fake into out; screens: main.qml only.
    int run(const FakeWebView& fake, const QString& out)
    {
        QTemporaryDir modules;
        EXPECT_TRUE(modules.isValid() && writeFakeModule(modules.path(), fake));
        PreparedEngine prepared;
        prepared.engine.addImportPath(modules.path());
        QElapsedTimer clock;
        clock.start();
        const int result = runQmlLoadSelfTest(prepared.engine, out, {QStringLiteral("main.qml")});
        // A page that answers ends the wait at a poll, not at the 15 s cap.
        EXPECT_LT(clock.elapsed(), 14000);
        return result;
    }
};

class SelfTestFakeWebView : public SelfTestFake, public ::testing::WithParamInterface<FakeRunCase> {};

TEST_P(SelfTestFakeWebView, ReportsChannelAndCompositionAndSavesTheGrab)
{
    const FakeRunCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const int result = run(c.fake, dir.path());

    EXPECT_EQ(result, c.channelPasses && c.compositionPasses ? 0 : 1);
    const QStringList expected{QStringLiteral("PASS main.qml"),
                               QLatin1String(c.channelPasses ? "PASS" : "FAIL") + kChannelLine,
                               QLatin1String(c.compositionPasses ? "PASS" : "FAIL") + kCompositionLine};
    EXPECT_EQ(reportLines(dir.path()), expected);
    const QImage shot(dir.path() + kScreenshot);
    ASSERT_FALSE(shot.isNull()) << "the grab is saved whatever its colours";
    EXPECT_EQ(orv::app::selfTestCompositionRight(shot), c.compositionPasses);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SelfTestFakeWebView,
    ::testing::Values(FakeRunCase{"AllPass", {"VedaDizi", true}, true, true},
                      FakeRunCase{"BackendInLowerCase", {"vedadizi (linux)", true}, true, true},
                      FakeRunCase{"OtherBackend", {"Chromium", true}, false, true},
                      FakeRunCase{"PageNotDrawn", {"VedaDizi", false}, true, false}),
    [](const ::testing::TestParamInfo<FakeRunCase>& info) { return std::string(info.param.name); });

TEST_F(SelfTestFake, ScreenshotThatCannotBeSavedFailsTheComposition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(kScreenshot.mid(1)));

    EXPECT_EQ(run(FakeWebView{}, dir.path()), 1);

    EXPECT_EQ(reportLines(dir.path()),
              (QStringList{QStringLiteral("PASS main.qml"), QStringLiteral("PASS") + kChannelLine,
                           QStringLiteral("FAIL") + kCompositionLine}));
}

TEST_F(SelfTestFake, RunningTwiceReplacesBothFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    FakeWebView blank;
    blank.drawsPage = false;
    blank.backendName = "Chromium";
    EXPECT_EQ(run(blank, dir.path()), 1);
    ASSERT_FALSE(orv::app::selfTestCompositionRight(QImage(dir.path() + kScreenshot)));

    EXPECT_EQ(run(FakeWebView{}, dir.path()), 0);
    EXPECT_EQ(reportLines(dir.path()),
              (QStringList{QStringLiteral("PASS main.qml"), QStringLiteral("PASS") + kChannelLine,
                           QStringLiteral("PASS") + kCompositionLine}));
    EXPECT_TRUE(orv::app::selfTestCompositionRight(QImage(dir.path() + kScreenshot)));
}

// The real program with its real plug-in, as a user runs the check: both web
// lines pass and the grab beside the program shows the page under the overlay.
TEST(SelfTestProgram, RealPluginPassesTheChannelAndTheComposition)
{
    const QString binaryDir = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    const QString bin = binaryDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")
                                            : binaryDir + QStringLiteral("/bin");
    ASSERT_TRUE(QFileInfo(bin + QStringLiteral("/orvina")).isExecutable()) << "build the target orvina first";

    // The report is written beside the program: run a copy in a folder of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + QStringLiteral("/program");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {QStringLiteral("orvina"), QStringLiteral("liborvwebview.so")})
        ASSERT_TRUE(QFile::copy(bin + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Chromium runs as root without a GPU here: no sandbox, no GPU process.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(folder + QStringLiteral("/orvina"), {QStringLiteral("--verify-orvwebview")});
    ASSERT_TRUE(program.waitForStarted(20000)) << program.errorString().toStdString();
    const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 180000);
    if (!ended) {
        program.kill();
        program.waitForFinished(20000);
    }
    ASSERT_TRUE(ended);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("PASS") + kChannelLine)) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("PASS") + kCompositionLine)) << output.toStdString();
    // Every screen file is there and compiles with the real plug-in.
    for (const QString& screen : selfTestScreens())
        EXPECT_TRUE(lines.contains(QStringLiteral("PASS ") + screen)) << screen.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("FAIL"))) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(readFile(folder + kReport), output.toUtf8());
    EXPECT_TRUE(orv::app::selfTestCompositionRight(QImage(folder + kScreenshot)));
}

} // namespace
