// The brush-settings benchmark as a build pipeline runs it: the real program
// started with the switch, a fixture hosting the real panel or a broken one,
// and the report and exit code it leaves.
#include "helper/BrushSettingsBenchmark.h"

#include "program_env.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>

using orv::test::builtProgram;

namespace {

constexpr int kDeadlineMs = 180000;
const QString kSwitch = QStringLiteral("--benchmark-brush-settings");

QString realFixture() { return orv::test::sourceDir() + QStringLiteral("/" ORV_BRUSH_SETTINGS_FIXTURE); }

// A fixture window whose panel is built from panelBody, the rest as the
// real fixture has it.
QByteArray fixtureWith(const QByteArray& panelBody, const QByteArray& imports = {})
{
    return "import QtQuick\nimport QtQuick.Window\nimport orvina 1.0\n" + imports
         + "Window {\n"
           "    id: fixture\n"
           "    property bool opened: false\n"
           "    property bool leaf: false\n"
           "    readonly property var panel: host.item\n"
           "    width: 360; height: 720; visible: true\n"
           "    Loader {\n"
           "        id: host\n"
           "        anchors.fill: parent\n"
           "        active: fixture.opened\n"
           "        sourceComponent: "
         + panelBody
         + "\n    }\n}\n";
}

// A stand-in panel with the settings panel's properties and an empty
// loader per page; pageActive is each loader's `active` binding, with %1
// for the page's name.
QByteArray stubPanel(const QByteArray& pageActive, const QByteArray& menuIndex, const QByteArray& newBrushVer)
{
    QByteArray pages;
    for (const char* page : {"Basic", "DualBrush", "Size", "Line", "Texture", "Render", "Color", "Pressure",
                             "Property", "About"}) {
        QByteArray active = pageActive;
        active.replace("%1", page);
        pages += QByteArray("Loader { objectName: \"brushSettingsPage_") + page + "\"; active: " + active
               + "; sourceComponent: Item {} }\n";
    }
    return "Item {\n"
           "    property string menuIndex: " + menuIndex + "\n"
           "    readonly property bool newBrushVer: " + newBrushVer + "\n"
           "    property bool hasDualBrush: false\n"
           "    property var assistBrush: null\n"
           "    property bool curIsDualBrush: false\n"
           "    function refreshBrushInfo() {}\n"
           "    function release() {}\n"
         + pages + "}";
}

struct Outcome {
    int exitCode = -1;
    QString errorOutput;
    QJsonObject report;
    bool reportExists = false;
};

class BrushSettingsBenchmarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QFileInfo(builtProgram()).isExecutable())
            << "build the target orvina first: " << builtProgram().toStdString();
        const QString home = m_home.path();
        m_env = orv::test::programEnvironment(home);
        ASSERT_TRUE(QDir().mkpath(reportFolder()));
    }

    QString reportFolder() const { return m_home.path() + QStringLiteral("/reports"); }
    QString reportPath() const { return reportFolder() + QStringLiteral("/report.json"); }

    QString writeFixture(const QString& name, const QByteArray& text) const
    {
        const QString path = m_home.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    Outcome run(const QStringList& arguments, const QString& report)
    {
        Outcome out;
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_home.path());
        process.start(builtProgram(), arguments);
        EXPECT_TRUE(process.waitForStarted(kDeadlineMs)) << process.errorString().toStdString();
        const bool ended =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kDeadlineMs);
        if (!ended) {
            process.kill();
            process.waitForFinished(kDeadlineMs);
            ADD_FAILURE() << "the benchmark never ended";
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        out.exitCode = process.exitCode();
        out.errorOutput = QString::fromUtf8(process.readAllStandardError());
        QFile file(report);
        out.reportExists = file.exists();
        if (file.open(QIODevice::ReadOnly))
            out.report = QJsonDocument::fromJson(file.readAll()).object();
        return out;
    }

    Outcome runFixture(const QString& fixture) { return run({kSwitch, fixture, reportPath()}, reportPath()); }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

QStringList checkNames(const QJsonObject& report)
{
    QStringList names;
    for (const QJsonValue& check : report.value(QStringLiteral("checks")).toArray())
        names << check.toObject().value(QStringLiteral("page")).toString();
    return names;
}

QStringList failedChecks(const QJsonObject& report)
{
    QStringList names;
    for (const QJsonValue& check : report.value(QStringLiteral("checks")).toArray()) {
        if (!check.toObject().value(QStringLiteral("passed")).toBool())
            names << check.toObject().value(QStringLiteral("page")).toString();
    }
    return names;
}

QStringList texts(const QJsonObject& report, const char* key)
{
    QStringList out;
    for (const QJsonValue& value : report.value(QLatin1String(key)).toArray())
        out << value.toString();
    return out;
}

std::string joined(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

std::string dump(const Outcome& out)
{
    return (QJsonDocument(out.report).toJson() + "\n--- stderr tail ---\n" + out.errorOutput.right(4000).toUtf8())
        .toStdString();
}

// The data folder was made beside the report and kept.
void expectDataFolderBesideReport(const QJsonObject& report, const QString& reportFolder)
{
    const QFileInfo data(report.value(QStringLiteral("data_directory")).toString());
    EXPECT_TRUE(data.isDir()) << data.filePath().toStdString();
    EXPECT_EQ(data.absolutePath(), QFileInfo(reportFolder).absoluteFilePath());
    EXPECT_TRUE(data.fileName().startsWith(QStringLiteral("brush-data-"))) << data.fileName().toStdString();
}

TEST_F(BrushSettingsBenchmarkTest, RealPanelPassesEveryCheckInOrder)
{
    const Outcome out = runFixture(realFixture());
    ASSERT_TRUE(out.reportExists) << out.errorOutput.right(4000).toStdString();
    EXPECT_EQ(out.exitCode, 0) << dump(out);
    EXPECT_TRUE(out.report.value(QStringLiteral("passed")).toBool()) << dump(out);
    EXPECT_TRUE(texts(out.report, "errors").isEmpty()) << dump(out);

    QStringList expected{QStringLiteral("fixture_first_frame")};
    for (int i = 0; i < 8; ++i)
        expected << QStringLiteral("open_%1_only_size").arg(i) << QStringLiteral("close_%1_destroyed").arg(i);
    const QStringList tour{QStringLiteral("Line"),     QStringLiteral("Texture"),  QStringLiteral("Render"),
                           QStringLiteral("Color"),    QStringLiteral("Pressure"), QStringLiteral("Property"),
                           QStringLiteral("About"),    QStringLiteral("Size")};
    expected << tour;
    const QStringList tail{QStringLiteral("Shape_picker_open"),         QStringLiteral("Shape_picker_reused"),
                           QStringLiteral("Texture_picker_open"),       QStringLiteral("Texture_picker_reused"),
                           QStringLiteral("dual_brush_attached"),       QStringLiteral("dual_brush_page"),
                           QStringLiteral("dual_brush_return_to_main"), QStringLiteral("dual_brush_page_reused"),
                           QStringLiteral("dual_brush_cleared"),        QStringLiteral("all_pages_destroyed"),
                           QStringLiteral("legacy_engine_zero"),        QStringLiteral("legacy_destroyed"),
                           QStringLiteral("leaf_only_basic"),           QStringLiteral("leaf_destroyed")};

    // The eight reuse checks come in the page table's own order.
    const QStringList names = checkNames(out.report);
    ASSERT_EQ(names.size(), expected.size() + tour.size() + tail.size()) << names.join(' ').toStdString();
    EXPECT_EQ(joined(names.mid(0, expected.size())), joined(expected));
    QSet<QString> reused;
    for (const QString& name : names.mid(expected.size(), tour.size()))
        reused.insert(name);
    QSet<QString> expectedReused;
    for (const QString& page : tour)
        expectedReused.insert(page + QStringLiteral("_reused"));
    EXPECT_EQ(reused, expectedReused);
    EXPECT_EQ(joined(names.mid(expected.size() + tour.size())), joined(tail));
    EXPECT_TRUE(failedChecks(out.report).isEmpty()) << failedChecks(out.report).join(' ').toStdString();

    const QJsonArray samples = out.report.value(QStringLiteral("samples")).toArray();
    ASSERT_EQ(samples.size(), 8);
    for (int i = 0; i < samples.size(); ++i) {
        const QJsonObject sample = samples.at(i).toObject();
        EXPECT_EQ(sample.value(QStringLiteral("iteration")).toInt(), i);
        const double create = sample.value(QStringLiteral("create_ms")).toDouble(-1);
        EXPECT_GT(create, 0.0);
        EXPECT_GE(sample.value(QStringLiteral("first_frame_ms")).toDouble(), create);
        EXPECT_GT(sample.value(QStringLiteral("objects")).toInt(), 0);
    }
    EXPECT_GT(out.report.value(QStringLiteral("compile_ms")).toDouble(), 0.0);
    EXPECT_EQ(out.report.value(QStringLiteral("qt")).toString(), QString::fromLatin1(qVersion()));
    EXPECT_TRUE(out.report.value(QStringLiteral("scope")).toString().startsWith(
        QStringLiteral("Real brush settings QML and disposable built-in brush data")));
    expectDataFolderBesideReport(out.report, reportFolder());
    // The engine was pointed at the disposable folder: the library lives there.
    EXPECT_TRUE(QFileInfo(out.report.value(QStringLiteral("data_directory")).toString()
                          + QStringLiteral("/db/orvina_eng5.db"))
                    .isFile());
}

struct UsageCase {
    const char* label;
    bool withReport;         // the report path follows the fixture path
    bool reportFolderExists; // the report's folder exists
    const char* message;
};

TEST_F(BrushSettingsBenchmarkTest, UsageErrorsEndWithTwoAndWriteNoReport)
{
    const QString missingFolderReport = m_home.path() + QStringLiteral("/no-such-folder/report.json");
    for (const UsageCase& c : {
             UsageCase{"fixture only", false, true, "Usage: --benchmark-brush-settings <fixture.qml> <report.json>"},
             UsageCase{"report folder missing", true, false, "Cannot open brush benchmark report"},
         }) {
        SCOPED_TRACE(c.label);
        const QString report = c.reportFolderExists ? reportPath() : missingFolderReport;
        QStringList arguments{kSwitch, realFixture()};
        if (c.withReport)
            arguments << report;
        const Outcome out = run(arguments, report);
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_FALSE(out.reportExists);
        EXPECT_TRUE(out.errorOutput.contains(QLatin1String(c.message))) << out.errorOutput.right(2000).toStdString();
        EXPECT_TRUE(QDir(reportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(BrushSettingsBenchmarkTest, PlainItemFixtureFailsAndStillStopsTheEngine)
{
    const QString fixture =
        writeFixture(QStringLiteral("item.qml"), "import QtQuick\nItem { width: 10; height: 10 }\n");
    // A second run over the same report rewrites it whole, with a data
    // folder of its own.
    const Outcome first = runFixture(fixture);
    const Outcome out = runFixture(fixture);
    const QStringList dataFolders =
        QDir(reportFolder()).entryList({QStringLiteral("brush-data-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(dataFolders.size(), 2) << dataFolders.join(' ').toStdString();
    EXPECT_NE(first.report.value(QStringLiteral("data_directory")), out.report.value(QStringLiteral("data_directory")));
    ASSERT_TRUE(out.reportExists) << out.errorOutput.right(4000).toStdString();
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_FALSE(out.report.value(QStringLiteral("passed")).toBool(true));
    const QStringList errors = texts(out.report, "errors");
    ASSERT_EQ(errors.size(), 1) << dump(out);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Cannot create fixture: "))) << dump(out);
    EXPECT_TRUE(checkNames(out.report).isEmpty());
    EXPECT_TRUE(out.report.value(QStringLiteral("samples")).toArray().isEmpty());
    expectDataFolderBesideReport(out.report, reportFolder());
    EXPECT_TRUE(out.errorOutput.contains(QLatin1String("OrvEngine::exitEngine"))) << dump(out);
}

TEST_F(BrushSettingsBenchmarkTest, PanelLoadingEveryPageStopsAfterTheFirstIteration)
{
    // Every page loader is active from the start.
    const QByteArray panel = stubPanel("true", "\"Size\"", "true");
    const Outcome out = runFixture(writeFixture(QStringLiteral("eager.qml"), fixtureWith(panel)));
    ASSERT_TRUE(out.reportExists) << out.errorOutput.right(4000).toStdString();
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_FALSE(out.report.value(QStringLiteral("passed")).toBool(true));
    EXPECT_EQ(joined(checkNames(out.report)), "fixture_first_frame, open_0_only_size");
    EXPECT_EQ(joined(failedChecks(out.report)), "open_0_only_size");
    EXPECT_EQ(out.report.value(QStringLiteral("samples")).toArray().size(), 1);
    EXPECT_EQ(joined(texts(out.report, "errors")), "Check failed: open_0_only_size");
}

TEST_F(BrushSettingsBenchmarkTest, PanelRecreatingPagesFailsOnlyTheChecksItBreaks)
{
    // Each page exists only while shown, there are no pickers and the panel
    // never learns of the dual brush; opening, closing and the modes work.
    const QByteArray panel = stubPanel("menuIndex === \"%1\"", "fixture.leaf ? \"Basic\" : \"Size\"",
                                       "BrushManager.currentBrush.engineVer > 0");
    const Outcome out = runFixture(writeFixture(QStringLiteral("forgetful.qml"), fixtureWith(panel)));
    ASSERT_TRUE(out.reportExists) << out.errorOutput.right(4000).toStdString();
    EXPECT_EQ(out.exitCode, 1);

    const QStringList names = checkNames(out.report);
    const qsizetype tourStart = names.indexOf(QStringLiteral("Line"));
    ASSERT_EQ(tourStart, 17) << joined(names);
    // The dual brush is attached in the library, so its page checks run too.
    const QStringList tail{QStringLiteral("Shape_picker_open"),         QStringLiteral("Texture_picker_open"),
                           QStringLiteral("dual_brush_attached"),       QStringLiteral("dual_brush_page"),
                           QStringLiteral("dual_brush_return_to_main"), QStringLiteral("dual_brush_page_reused"),
                           QStringLiteral("dual_brush_cleared"),        QStringLiteral("all_pages_destroyed"),
                           QStringLiteral("legacy_engine_zero"),        QStringLiteral("legacy_destroyed"),
                           QStringLiteral("leaf_only_basic"),           QStringLiteral("leaf_destroyed")};
    EXPECT_EQ(joined(names.mid(tourStart + 16)), joined(tail));
    QStringList expectedFailures;
    const QStringList reuseChecks = names.mid(tourStart + 8, 8);
    for (const QString& name : reuseChecks) {
        EXPECT_TRUE(name.endsWith(QStringLiteral("_reused"))) << name.toStdString();
        // The reuse round runs in the page table's own (hash) order; when it
        // starts with "Size", the page the tour ended on, that page is still
        // shown and so is not made again.
        if (name == reuseChecks.first() && name == QStringLiteral("Size_reused"))
            continue;
        expectedFailures << name;
    }
    expectedFailures << QStringLiteral("Shape_picker_open") << QStringLiteral("Texture_picker_open")
                     << QStringLiteral("dual_brush_attached") << QStringLiteral("dual_brush_page_reused")
                     << QStringLiteral("dual_brush_cleared");
    EXPECT_EQ(joined(failedChecks(out.report)), joined(expectedFailures));
    QStringList expectedErrors;
    for (const QString& name : expectedFailures)
        expectedErrors << QStringLiteral("Check failed: ") + name;
    EXPECT_EQ(joined(texts(out.report, "errors")), joined(expectedErrors));
}

TEST_F(BrushSettingsBenchmarkTest, BindingLoopFailsAnOtherwiseCleanRun)
{
    // The real panel with a binding loop beside it.
    const QByteArray panel = "BrushSettingsView {\n"
                             "    brush: BrushManager.currentBrush\n"
                             "    leaf: fixture.leaf\n"
                             "    Item { width: height + 1; height: width + 1 }\n"
                             "}";
    const Outcome out =
        runFixture(writeFixture(QStringLiteral("loop.qml"), fixtureWith(panel, "import \"qrc:/draw/panels\"\n")));
    ASSERT_TRUE(out.reportExists) << out.errorOutput.right(4000).toStdString();
    EXPECT_EQ(out.exitCode, 1) << dump(out);
    EXPECT_FALSE(out.report.value(QStringLiteral("passed")).toBool(true));
    EXPECT_TRUE(failedChecks(out.report).isEmpty()) << dump(out);
    EXPECT_EQ(out.report.value(QStringLiteral("samples")).toArray().size(), 8);
    const QStringList errors = texts(out.report, "errors");
    ASSERT_FALSE(errors.isEmpty());
    for (const QString& error : errors) {
        EXPECT_TRUE(error.contains(QStringLiteral("Binding loop detected"))) << error.toStdString();
        EXPECT_TRUE(texts(out.report, "warnings").contains(error));
    }
}

} // namespace

// A pool task that never ends must fail the run, not hang it: the wait gives
// up at its limit and serves events meanwhile.
TEST(BrushSettingsPoolWait, GivesUpOnStuckWorkAndReturnsOnceItEnds)
{
    QSemaphore release;
    QSemaphore started;
    QThreadPool::globalInstance()->start([&] {
        started.release();
        release.acquire();
    });
    ASSERT_TRUE(started.tryAcquire(1, kDeadlineMs));
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_FALSE(orv::app::waitForPoolIdle(300));
    EXPECT_TRUE(served);
    release.release();
    EXPECT_TRUE(orv::app::waitForPoolIdle(kDeadlineMs));
}
