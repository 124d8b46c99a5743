// The settings' look and start-up choices in the real program, driven from
// outside as a person drives it: a new canvas keeps its size as the
// person's own, the drawing screen leaves the graphics description for the
// server's dictionary request, the theme switch opens the light theme in a
// growing circle, a picture becomes the home's background, and an
// interface scale chosen in Settings restarts the program, which comes back
// with that scale in use, the picture, the theme and the size kept, and
// sends the graphics description with its dictionary request.
#include "network_walk.h"

#include <QUrlQuery>

#include <csignal>

namespace {

using namespace e2e;

// The new-canvas dialog over the home: "Keep this size", the first of the
// person's own sizes while none is kept.
const QPoint keepSizeButton(524, 370);
// The same place holds the first kept size once there is one; the first
// preset ("Screen", 1920 × 1080) is above it.
const QPoint firstKeptSize(524, 370);
const QPoint screenPreset(500, 304);
const QPoint newCanvasHeight(758, 432);
// The settings window's appearance page (800 × 640): the theme switch, the
// picture's button and preview, the scale's choices in a row and, below
// them, the restart offered.
const QPoint themeSwitch(742, 111);
const QPoint choosePicture(475, 254);
const QRect picturePreview(230, 232, 148, 84);
inline QPoint scaleChoice(int index) { return {index == 0 ? 268 : 276 + 80 * index, 435}; }
const QPoint restartNow(710, 490);
const QRect restartOffer(230, 470, 540, 40);
// The file dialog over the settings window: its first row.
const QPoint firstFileRow(400, 179);
// The pen page: its entry, the tablet interface's list and, once another
// interface waits for the next start, the restart offered below its hint.
const QPoint penEntry(96, 104);
// Where an administrator's entry would be, below Help and Shortcuts.
const QRect belowShortcuts(16, 306, 170, 36);
const QPoint tabletList(477, 466);
const QRect tabletOffer(230, 536, 530, 40);
const QPoint tabletRestartNow(694, 556);
// The covers' place on the home, below its top bar, free of covers while the
// folder holds none.
inline QRect homeBackground(const QRect& window) { return {700, 400, window.width() - 760, window.height() - 460}; }

// The picked picture's red, also as the home softens it over either theme.
bool isPictureRed(QRgb c) { return qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60; }

class EndToEndSettings : public EndToEndNetwork {
protected:
    void TearDown() override
    {
        // The program that start-up launched again is no child of the test.
        if (m_relaunched > 0) {
            ::kill(pid_t(m_relaunched), SIGKILL);
            QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(m_relaunched)); },
                            kStepMs);
        }
        EndToEndNetwork::TearDown();
    }

    // A running copy of the built program with this walk's home, other than
    // the one the walk started.
    qint64 findRelaunched() const
    {
        const QString program = QFileInfo(builtProgram()).canonicalFilePath();
        const QByteArray home = "HOME=" + m_home.path().toLocal8Bit();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == m_startedPid)
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home))
                return pid;
        }
        return 0;
    }

    std::optional<ProgramWindow> windowOf(qint64 pid, const QString& title)
    {
        for (const ProgramWindow& w : orv::test::visibleWindowsOf(pid, kStepMs))
            if (w.name == title)
                return w;
        return std::nullopt;
    }

    QString mainSetting(const QString& key) const
    {
        return QSettings(dataRoot() + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat).value(key).toString();
    }

    static QString deviceInfo(const orv::test::ApiRequest& request)
    {
        return QUrlQuery(request.query).queryItemValue(QStringLiteral("device_info"), QUrl::FullyDecoded);
    }

    // The home of the run start-up launched again, drawn.
    std::optional<ProgramWindow> relaunchedHome(const QString& step)
    {
        if (!waitFor(step, [&] { return (m_relaunched = findRelaunched()) > 0; }))
            return std::nullopt;
        std::optional<ProgramWindow> again;
        if (!waitFor(step, [&] { return (again = windowOf(m_relaunched, QStringLiteral("Orvina"))).has_value(); },
                     kStartMs) ||
            !waitDrawn(*again, step))
            return std::nullopt;
        return again;
    }

    std::optional<ProgramWindow> openSettings(qint64 pid, const ProgramWindow& home, const QString& step)
    {
        std::optional<ProgramWindow> settings;
        if (!actUntil(step, [&] { click(home, {home.rect.width() - 31, 64}); },
                      [&] { return (settings = windowOf(pid, QStringLiteral("Settings"))).has_value(); }) ||
            !waitDrawn(*settings, step))
            return std::nullopt;
        return settings;
    }

    qint64 m_startedPid = 0;
    qint64 m_relaunched = 0;
};

TEST_F(EndToEndSettings, AScaleChosenInSettingsRestartsTheProgramWhichComesBackWithTheLookAndTheGraphicsKept)
{
    pointAtServers(false);
    // The picture the person picks, alone in their pictures folder.
    {
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(QColor(220, 40, 50));
        ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("Pictures"))));
        ASSERT_TRUE(picture.save(m_home.filePath(QStringLiteral("Pictures/backdrop.jpg")), "JPEG"));
    }
    const QString dictionary = QStringLiteral("/api/dictionary/allV2");
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("s01-home"));
    ASSERT_TRUE(homeWin.has_value());
    m_startedPid = m_program.processId();
    // The first start knows nothing of the graphics yet.
    ASSERT_TRUE(m_api.waitForRequests(dictionary, 1, kStepMs));
    EXPECT_TRUE(deviceInfo(m_api.requests(dictionary).first()).isEmpty());
    EXPECT_TRUE(mainSetting(QStringLiteral("glInfoForDictionary")).isEmpty());
    shot(QStringLiteral("s01-home"), *homeWin);

    // A new canvas of 800 × 600, its size kept as the person's own.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("s02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
                         [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("s02-new-canvas")));
    // Kept once however often it is clicked.
    ASSERT_TRUE(actUntil(QStringLiteral("s02-size-kept"), [&] { click(*homeWin, keepSizeButton); },
                         [&] { return mainSetting(QStringLiteral("canvastemplate")).contains(QLatin1String("800")); }));
    const QJsonArray kept = QJsonDocument::fromJson(mainSetting(QStringLiteral("canvastemplate")).toUtf8()).array();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].toObject(), (QJsonObject{{"unit", 0}, {"width", 800}, {"height", 600}, {"ppi", 300}}));
    shot(QStringLiteral("s02-size-kept"), *homeWin);
    // Back into the height field, whose Return makes the canvas.
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(actUntil(
        QStringLiteral("s03-canvas"),
        [&] {
            click(*homeWin, newCanvasHeight);
            keys(*homeWin, {QStringLiteral("Return")});
        },
        [&] { return (drawWin = drawWindow()).has_value(); }));

    // The draft opens: the drawing screen leaves the graphics description.
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("s03-canvas")));
    ASSERT_TRUE(waitFor(QStringLiteral("s03-graphics"),
                        [&] { return !mainSetting(QStringLiteral("glInfoForDictionary")).isEmpty(); }));
    const QString glInfo = mainSetting(QStringLiteral("glInfoForDictionary"));
    const QJsonObject graphics = QJsonDocument::fromJson(glInfo.toUtf8()).object();
    EXPECT_TRUE(graphics.contains(QStringLiteral("glRender"))) << glInfo.toStdString();
    shot(QStringLiteral("s03-canvas"), *drawWin);
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("s04-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitDrawn(*homeWin, QStringLiteral("s04-home")));

    // Settings, at its appearance page.
    std::optional<ProgramWindow> settings;
    ASSERT_TRUE(actUntil(QStringLiteral("s05-settings"),
                         [&] { click(*homeWin, {homeWin->rect.width() - 31, 64}); },
                         [&] { return (settings = namedWindow(QStringLiteral("Settings"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*settings, QStringLiteral("s05-settings")));
    shot(QStringLiteral("s05-settings"), *settings);
    // A painter who is no administrator is offered no replay of others'
    // works: below Shortcuts the list is the bare panel.
    EXPECT_EQ(differingPixels(grabIn(*settings, belowShortcuts), grabIn(*settings, belowShortcuts.translated(0, 120)), 8),
              0);

    // The light theme opens from the switch in a growing circle: while it
    // grows the far corner keeps the dark look. A look at the screen takes
    // long beside the circle's 333 ms, so its picture is kept when caught;
    // the settings' screen test checks the circle itself.
    const QRect farCorner(8, settings->rect.height() - 40, 32, 32);
    const QImage darkCorner = grabIn(*settings, farCorner);
    bool seenGrowing = false;
    ASSERT_TRUE(actUntil(QStringLiteral("s06-light"), [&] { click(*settings, themeSwitch); }, [&] {
        const QImage now = grab(settings->rect);
        const bool switchedNearby = qGray(now.pixel(themeSwitch.x() - 40, themeSwitch.y() + 30)) > 200;
        const bool cornerOld = now.copy(farCorner) == darkCorner;
        if (switchedNearby && cornerOld && !seenGrowing) {
            seenGrowing = true;
            saveShot(QStringLiteral("s06-reveal"), now);
        }
        return switchedNearby && !cornerOld;
    }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("s06-light")));
    shot(QStringLiteral("s06-light"), *settings);

    // A picture for the theme's background, from the file dialog.
    ASSERT_TRUE(actUntil(QStringLiteral("s07-file-dialog"), [&] { click(*settings, choosePicture); }, [&] {
        const QImage row = grabIn(*settings, QRect(firstFileRow - QPoint(300, 14), QSize(600, 28)));
        return countIf(row, [](QRgb c) { return qGray(c) < 100; }) > 30;
    }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("s07-file-dialog")));
    shot(QStringLiteral("s07-file-dialog"), *settings);
    const QPoint at = firstFileRow + settings->rect.topLeft();
    ASSERT_TRUE(actUntil(
        QStringLiteral("s08-picture"),
        [&] {
            xdo(QStringList{QStringLiteral("mousemove")} + numbers({at.x(), at.y()}) +
                QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        },
        [&] { return shareOf(grabIn(*settings, picturePreview), isPictureRed) > 0.9; }));
    shot(QStringLiteral("s08-picture"), *settings);
    EXPECT_TRUE(QFile(dataRoot() + QStringLiteral("/config/personal_themes.json")).size() > 1000);
    // The home shows it behind its covers.
    ASSERT_TRUE(waitFor(QStringLiteral("s09-home-picture"),
                        [&] { return shareOf(grabIn(*homeWin, homeBackground(homeWin->rect)), isPictureRed) > 0.9; }));
    shot(QStringLiteral("s09-home-picture"), *homeWin);

    // 125 %: kept for the next start, which is offered now.
    ASSERT_TRUE(actUntil(QStringLiteral("s10-scale"), [&] { click(*settings, scaleChoice(2)); },
                         [&] { return mainSetting(QStringLiteral("fontDPI")) == QLatin1String("120"); }));
    ASSERT_TRUE(waitFor(QStringLiteral("s10-scale"),
                        [&] { return countIf(grabIn(*settings, restartOffer), account::isAccent) > 1000; }));
    shot(QStringLiteral("s10-scale"), *settings);
    const QSize settingsSize = settings->rect.size();

    // Restart now: the program ends with the restart code and start-up
    // launches it again.
    ASSERT_TRUE(actUntil(QStringLiteral("s11-restart"), [&] { click(*settings, restartNow); },
                         [&] { return m_program.state() == QProcess::NotRunning; }));
    // Start-up read 777 from the event loop; the process status keeps its
    // low byte.
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 777 & 0xFF);
    ASSERT_TRUE(waitFor(QStringLiteral("s11-restart"), [&] { return (m_relaunched = findRelaunched()) > 0; }));
    std::optional<ProgramWindow> again;
    ASSERT_TRUE(waitFor(QStringLiteral("s12-home-again"),
                        [&] { return (again = windowOf(m_relaunched, QStringLiteral("Orvina"))).has_value(); },
                        kStartMs));
    ASSERT_TRUE(waitDrawn(*again, QStringLiteral("s12-home-again")));
    shot(QStringLiteral("s12-home-again"), *again);
    // The dictionary request of the new start carries the graphics.
    ASSERT_TRUE(m_api.waitForRequests(dictionary, 2, kStepMs));
    const QString sent = deviceInfo(m_api.requests(dictionary).last());
    EXPECT_EQ(QJsonDocument::fromJson(sent.toUtf8()).object(), graphics) << sent.toStdString();
    EXPECT_FALSE(sent.contains(QLatin1Char('\n'))) << "sent compact";
    // The light theme and the picture came back with it.
    EXPECT_TRUE(waitFor(QStringLiteral("s12-home-again"),
                        [&] { return shareOf(grabIn(*again, homeBackground(again->rect)), isPictureRed) > 0.9; }));
    EXPECT_GT(qGray(grabIn(*again, QRect(20, 120, 8, 8)).pixel(4, 4)), 200) << "the light theme";

    // The new run has the chosen scale: shown as the one in use, and no
    // restart waits.
    std::optional<ProgramWindow> settingsAgain;
    ASSERT_TRUE(actUntil(QStringLiteral("s13-settings-again"),
                         [&] { click(*again, {again->rect.width() - 31, 64}); },
                         [&] { return (settingsAgain = windowOf(m_relaunched, QStringLiteral("Settings"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*settingsAgain, QStringLiteral("s13-settings-again")));
    shot(QStringLiteral("s13-settings-again"), *settingsAgain);
    EXPECT_EQ(settingsAgain->rect.size(), settingsSize);
    // The page's choices show once it has read the kept settings.
    EXPECT_TRUE(waitFor(QStringLiteral("s13-settings-again"), [&] {
        return countIf(grabIn(*settingsAgain, QRect(scaleChoice(2) - QPoint(30, 12), QSize(60, 24))), account::isAccent)
            > 800;
    })) << "the chosen scale is not shown as the one in use";
    EXPECT_EQ(countIf(grabIn(*settingsAgain, restartOffer), account::isAccent), 0);
    click(*settingsAgain, {settingsAgain->rect.width() - 23, 16});
    ASSERT_TRUE(waitFor(QStringLiteral("s13-settings-closed"),
                        [&] { return !windowOf(m_relaunched, QStringLiteral("Settings")).has_value(); }));

    // The kept size is offered by the new-canvas dialog: from the screen
    // preset, it makes the canvas 800 × 600 again.
    const QImage homeNow = grab(again->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("s14-kept-size"), [&] { keys(*again, {QStringLiteral("ctrl+n")}); },
                         [&] { return differingPixels(grab(again->rect), homeNow, 0) > 10000; }));
    ASSERT_TRUE(waitStill(*again, QStringLiteral("s14-kept-size")));
    click(*again, screenPreset);
    ASSERT_TRUE(waitStill(*again, QStringLiteral("s14-kept-size")));
    click(*again, firstKeptSize);
    ASSERT_TRUE(waitStill(*again, QStringLiteral("s14-kept-size")));
    shot(QStringLiteral("s14-kept-size"), *again);
    std::optional<ProgramWindow> drawAgain;
    ASSERT_TRUE(actUntil(
        QStringLiteral("s15-canvas-again"),
        [&] {
            click(*again, newCanvasHeight);
            keys(*again, {QStringLiteral("Return")});
        },
        [&] {
            for (const ProgramWindow& w : orv::test::visibleWindowsOf(m_relaunched, kStepMs))
                if (w.name != QLatin1String("Orvina") && w.name != QLatin1String("Settings")) {
                    drawAgain = w;
                    return true;
                }
            return false;
        }));
    // 4:3 fills the place of the canvas as 800 × 600 does; the screen
    // preset's 16:9 would leave bands above and below.
    ASSERT_TRUE(waitBlankCanvas(*drawAgain, QStringLiteral("s15-canvas-again")));
    shot(QStringLiteral("s15-canvas-again"), *drawAgain);

    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Another tablet interface waits for the next start, which Settings offers;
// taking it, the program comes back with the choice kept and no restart
// waiting (here the system offers one interface, so the choice is kept for
// the systems that offer both).
TEST_F(EndToEndSettings, AnotherTabletInterfaceRestartsTheProgramFromSettings)
{
    pointAtServers(false);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("t01-home"));
    ASSERT_TRUE(homeWin.has_value());
    m_startedPid = m_program.processId();
    std::optional<ProgramWindow> settings = openSettings(m_startedPid, *homeWin, QStringLiteral("t02-settings"));
    ASSERT_TRUE(settings.has_value());
    ASSERT_TRUE(clickUntilChanged(*settings, penEntry, QRect(224, 40, 560, 300), QStringLiteral("t03-pen")));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("t03-pen")));
    EXPECT_EQ(countIf(grabIn(*settings, tabletOffer), account::isAccent), 0);
    shot(QStringLiteral("t03-pen"), *settings);

    // WinTab from the list, by its keys once it is open.
    ASSERT_TRUE(clickUntilChanged(*settings, tabletList, QRect(370, 476, 220, 80), QStringLiteral("t04-list")));
    keys(*settings, {QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("t05-offer"),
                        [&] { return countIf(grabIn(*settings, tabletOffer), account::isAccent) > 1000; }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("t05-offer")));
    shot(QStringLiteral("t05-offer"), *settings);
    EXPECT_EQ(QSettings(dataRoot() + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("tabletInput/api"))
                  .toInt(),
              1);

    ASSERT_TRUE(actUntil(QStringLiteral("t06-restart"), [&] { click(*settings, tabletRestartNow); },
                         [&] { return m_program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(m_program.exitCode(), 777 & 0xFF);
    std::optional<ProgramWindow> again = relaunchedHome(QStringLiteral("t07-home-again"));
    ASSERT_TRUE(again.has_value());
    shot(QStringLiteral("t07-home-again"), *again);
    std::optional<ProgramWindow> settingsAgain = openSettings(m_relaunched, *again, QStringLiteral("t08-settings"));
    ASSERT_TRUE(settingsAgain.has_value());
    ASSERT_TRUE(clickUntilChanged(*settingsAgain, penEntry, QRect(224, 40, 560, 300), QStringLiteral("t08-pen")));
    ASSERT_TRUE(waitStill(*settingsAgain, QStringLiteral("t08-pen")));
    shot(QStringLiteral("t08-pen"), *settingsAgain);
    EXPECT_EQ(countIf(grabIn(*settingsAgain, tabletOffer), account::isAccent), 0) << "no restart waits";
    EXPECT_EQ(QSettings(dataRoot() + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("tabletInput/api"))
                  .toInt(),
              1);

    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
