// One language on every screen, read in the real program: started with the
// person's interface language (LANGUAGE=en, LANGUAGE=zh_CN), the home, the
// sign-in window, the new-canvas dialog, the drawing window with a notice
// of the engine, the export menu and dialog, the question on going
// back and the time-lapse window show no text of the other language. The
// texts are read from the windows' item trees by a probe the walk loads into
// the program (tests/support/textprobe); the person's own data (the draft's
// name, the default layer names the program stores) is theirs and excepted.
#include "e2e_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace e2e;

const QRegularExpression kHan(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
// A word of English: two letters or more with a small one among them.
// Capitals alone (PNG, RGB, QQ), units and the names of programs and
// formats (Photoshop, QuickTime) are names.
const QRegularExpression kEnglishWord(QStringLiteral("\\b[A-Za-z]*[a-z][A-Za-z]*\\b"));
const QStringList kNames{QStringLiteral("Orvina"), QStringLiteral("OrvinaPro"), QStringLiteral("sRGB"),
                         QStringLiteral("Display"), QStringLiteral("px"), QStringLiteral("ppi"),
                         QStringLiteral("OpenGL"), QStringLiteral("Photoshop"), QStringLiteral("QuickTime")};
// Names the program stores as they stand and shows as the person's data,
// alone or inside a text ("Time-lapse – 未命名画布"): a new draft's name and
// the default names of its layers and tracks.
const QRegularExpression kStoredName(QStringLiteral("未命名画布|(图层|图层组|轨道)\\d+"));
// The person's files as the file dialog lists them: paths, file names and
// the suffixes they are chosen by ("*.png").
const QRegularExpression kFileName(QStringLiteral("\\S*/\\S*|\\*?\\S*\\.[A-Za-z0-9]{2,5}\\b"));

struct Shown {
    QString window;
    QString objectName;
    QString text;
    QRect at; // in the window
};

bool isChinese(const QString& text) { return text.contains(kHan); }

bool isEnglish(const QString& text)
{
    QRegularExpressionMatchIterator words = kEnglishWord.globalMatch(text);
    while (words.hasNext()) {
        const QString word = words.next().captured(0);
        if (word.size() >= 2 && !kNames.contains(word))
            return true;
    }
    return false;
}

class LanguageWalk : public EndToEndTest {
protected:
    // Starts the program in the language with the probe loaded.
    void startIn(const QString& language)
    {
        m_language = language;
        // Outside the program's home, whose folders its file dialog lists.
        ASSERT_TRUE(m_probeDir.isValid());
        m_probe = m_probeDir.path();
        const QString plugins = QFileInfo(orv::test::builtProgram()).absolutePath() + QStringLiteral("/../tests/plugins");
        ASSERT_TRUE(QFileInfo::exists(plugins + QStringLiteral("/generic/liborv_text_probe.so")))
            << "build the target orv_text_probe first";
        m_env.insert(QStringLiteral("LANGUAGE"), language);
        const QString paths = m_env.value(QStringLiteral("QT_PLUGIN_PATH"));
        m_env.insert(QStringLiteral("QT_PLUGIN_PATH"), paths.isEmpty() ? plugins : plugins + QLatin1Char(':') + paths);
        m_env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("orvtextprobe:") + m_probe);
        start();
        ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    }

    // The one window that shows beside or in place of the home.
    std::optional<ProgramWindow> otherWindow(const QString& homeTitle)
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name != homeTitle)
                return w;
        return std::nullopt;
    }

    // What the program's windows show now, read by the probe.
    std::vector<Shown> shown(const QString& step)
    {
        const QString n = QString::number(++m_asked);
        const QString answer = m_probe + QStringLiteral("/texts-") + n + QStringLiteral(".json");
        QFile ask(m_probe + QStringLiteral("/ask-") + n);
        if (!ask.open(QIODevice::WriteOnly))
            return {};
        ask.close();
        if (!waitFor(step + QStringLiteral("-texts"), [&] { return QFileInfo::exists(answer); }))
            return {};
        QFile file(answer);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        std::vector<Shown> out;
        for (const QJsonValue& w : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject window = w.toObject();
            const QString title = window.value(QStringLiteral("title")).toString();
            out.push_back({title, QString(), title, {}});
            for (const QJsonValue& i : window.value(QStringLiteral("items")).toArray()) {
                const QJsonObject item = i.toObject();
                const QRectF at(item.value(QStringLiteral("x")).toDouble(), item.value(QStringLiteral("y")).toDouble(),
                                item.value(QStringLiteral("width")).toDouble(),
                                item.value(QStringLiteral("height")).toDouble());
                out.push_back({title, item.value(QStringLiteral("objectName")).toString(),
                               item.value(QStringLiteral("text")).toString(), at.toAlignedRect()});
            }
        }
        return out;
    }

    // The texts of the other language among those shown, the person's data
    // excepted; the texts are kept beside the step's picture.
    QStringList foreign(const std::vector<Shown>& texts, const QString& step)
    {
        QStringList all;
        QStringList found;
        for (const Shown& s : texts) {
            if (s.text.isEmpty())
                continue;
            all << s.window + QStringLiteral(" | ") + s.objectName + QStringLiteral(" | ") + s.text;
            const QString theirs = QString(s.text).remove(kStoredName).remove(kFileName);
            const bool other = m_language == QLatin1String("en") ? isChinese(theirs) : isEnglish(theirs);
            if (other)
                found << s.window + QStringLiteral(": ") + s.text;
        }
        QFile out(m_shots + QLatin1Char('/') + step + QStringLiteral("-texts.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(all.join(QLatin1Char('\n')).toUtf8());
        found.removeDuplicates();
        return found;
    }

    // Reads the screens at a step and checks them.
    void expectOneLanguage(const QString& step)
    {
        const std::vector<Shown> texts = shown(step);
        EXPECT_GT(texts.size(), 3u) << step.toStdString();
        const QStringList other = foreign(texts, step);
        EXPECT_TRUE(other.isEmpty()) << step.toStdString() << " shows texts not in " << m_language.toStdString()
                                     << ":\n"
                                     << other.join(QLatin1Char('\n')).toStdString();
    }

    // The item of that name in the window, once it shows.
    std::optional<Shown> item(const QString& window, const QString& name, const QString& step)
    {
        std::optional<Shown> found;
        waitFor(step, [&] {
            for (const Shown& s : shown(step))
                if (s.window == window && s.objectName == name && !s.at.isEmpty())
                    found = s;
            return found.has_value();
        });
        return found;
    }

    bool showsText(const QString& window, const QString& text, const QString& step)
    {
        return waitFor(step, [&] {
            for (const Shown& s : shown(step))
                if (s.window == window && s.text == text)
                    return true;
            return false;
        });
    }

    // The walk, in the language started with; `lastLayerNotice` is the
    // engine's notice, in it, that the only layer stays.
    void walk(const QString& lastLayerNotice)
    {
        // The home is the first window; its title is the program's name in
        // either language.
        std::optional<ProgramWindow> homeWin;
        ASSERT_TRUE(waitFor(QStringLiteral("l01-home"), [&] {
            const std::vector<ProgramWindow> windows = visibleWindows();
            if (windows.size() == 1)
                homeWin = windows.front();
            return homeWin.has_value();
        }, kStartMs));
        ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l01-home")));
        shot(QStringLiteral("l01-home"), *homeWin);
        expectOneLanguage(QStringLiteral("l01-home"));

        // The sign-in window, from the account button once the top bar is
        // drawn (its title is in the language too), then closed again.
        const QRect accountArea = account::area(homeWin->rect);
        ASSERT_TRUE(waitFor(QStringLiteral("l02-sign-in"), [&] {
            const QImage bar = grabIn(*homeWin, accountArea);
            return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
        }));
        std::optional<ProgramWindow> login;
        ASSERT_TRUE(actUntil(QStringLiteral("l02-sign-in"), [&] { click(*homeWin, account::button(homeWin->rect)); },
                             [&] { return (login = otherWindow(homeWin->name)).has_value(); }));
        ASSERT_TRUE(item(login->name, QStringLiteral("submitButton"), QStringLiteral("l02-sign-in")).has_value());
        ASSERT_TRUE(waitStill(*login, QStringLiteral("l02-sign-in")));
        shot(QStringLiteral("l02-sign-in"), *login);
        expectOneLanguage(QStringLiteral("l02-sign-in"));
        const QString loginTitle = login->name;
        ASSERT_TRUE(actUntil(QStringLiteral("l02-sign-in-closed"), [&] { click(*login, home::closeButton(login->rect)); },
                             [&] { return !namedWindow(loginTitle).has_value(); }));

        // The new-canvas dialog with its papers, and the canvas it opens.
        ASSERT_TRUE(actUntil(QStringLiteral("l03-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
                             [&] {
                                 for (const Shown& s : shown(QStringLiteral("l03-new-canvas")))
                                     if (s.objectName == QLatin1String("newCanvasPapers"))
                                         return true;
                                 return false;
                             }));
        ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l03-new-canvas")));
        shot(QStringLiteral("l03-new-canvas"), *homeWin);
        expectOneLanguage(QStringLiteral("l03-new-canvas"));
        // 800 × 600, where the canvas lies as the walks expect it.
        keys(*homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(*homeWin, {QStringLiteral("Return")});
        std::optional<ProgramWindow> drawWin;
        const QString homeTitle = homeWin->name;
        ASSERT_TRUE(waitFor(QStringLiteral("l04-draw"), [&] { return (drawWin = otherWindow(homeTitle)).has_value(); }));
        ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("l04-draw")));
        ASSERT_TRUE(item(drawWin->name, QStringLiteral("layerBlendMode"), QStringLiteral("l04-draw")).has_value());
        shot(QStringLiteral("l04-draw-screen"), *drawWin);
        expectOneLanguage(QStringLiteral("l04-draw-screen"));

        // A stroke, and a deletion of the only layer, which the engine
        // refuses with a notice in the language.
        drag(*drawWin, draw::firstFrom, draw::firstTo);
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(waitFor(QStringLiteral("l05-stroke"),
                            [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
        const std::optional<Shown> deleteButton =
            item(drawWin->name, QStringLiteral("layerDeleteButton"), QStringLiteral("l05-notice"));
        ASSERT_TRUE(deleteButton.has_value());
        click(*drawWin, deleteButton->at.center());
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(showsText(drawWin->name, lastLayerNotice, QStringLiteral("l05-notice")));
        ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("l05-notice")));
        shot(QStringLiteral("l05-notice"), *drawWin);
        expectOneLanguage(QStringLiteral("l05-notice"));

        // The export menu, closed again.
        const std::optional<Shown> exportButton = item(drawWin->name, QStringLiteral("exportButton"), QStringLiteral("l07-export"));
        ASSERT_TRUE(exportButton.has_value());
        ASSERT_TRUE(actUntil(QStringLiteral("l07-export"), [&] { click(*drawWin, exportButton->at.center()); },
                             [&] {
                                 for (const Shown& s : shown(QStringLiteral("l07-export")))
                                     if (s.objectName == QLatin1String("exportMenu"))
                                         return true;
                                 return false;
                             }));
        ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("l07-export")));
        shot(QStringLiteral("l07-export"), *drawWin);
        expectOneLanguage(QStringLiteral("l07-export"));
        // A picture's export asks where and at what size; cancelled there.
        const std::optional<Shown> png = item(drawWin->name, QStringLiteral("export_PNG"), QStringLiteral("l07-export"));
        ASSERT_TRUE(png.has_value());
        click(*drawWin, png->at.center());
        const std::optional<Shown> cancel =
            item(drawWin->name, QStringLiteral("fileDialogCancel"), QStringLiteral("l07-export-dialog"));
        ASSERT_TRUE(cancel.has_value());
        ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("l07-export-dialog")));
        shot(QStringLiteral("l07-export-dialog"), *drawWin);
        expectOneLanguage(QStringLiteral("l07-export-dialog"));
        ASSERT_TRUE(actUntil(QStringLiteral("l07-export-dialog-closed"), [&] { click(*drawWin, cancel->at.center()); },
                             [&] {
                                 for (const Shown& s : shown(QStringLiteral("l07-export-dialog-closed")))
                                     if (s.objectName == QLatin1String("fileDialogCancel"))
                                         return false;
                                 return true;
                             }));
        moveTo(*drawWin, draw::restingPoint);

        // Going back asks about the changes: the alert, answered with Save.
        std::optional<Shown> save;
        ASSERT_TRUE(actUntil(QStringLiteral("l08-alert"), [&] { click(*drawWin, draw::backButton); },
                             [&] {
                                 for (const Shown& s : shown(QStringLiteral("l08-alert")))
                                     if (s.objectName == QLatin1String("leaveSave") && !s.at.isEmpty())
                                         save = s;
                                 return save.has_value();
                             }));
        ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("l08-alert")));
        shot(QStringLiteral("l08-alert"), *drawWin);
        expectOneLanguage(QStringLiteral("l08-alert"));
        click(*drawWin, save->at.center());
        ASSERT_TRUE(waitFor(QStringLiteral("l09-home"),
                            [&] { return !namedWindow(drawWin->name).has_value() && (homeWin = namedWindow(homeTitle)).has_value(); }));
        ASSERT_TRUE(waitFor(QStringLiteral("l09-home"),
                            [&] { return countIf(grabIn(*homeWin, home::firstCover), isDark) > 200; }));
        expectOneLanguage(QStringLiteral("l09-home"));

        // The time-lapse of the draft, from its cover's menu: Open, Rename |
        // Move, Copy | Delete | then the time-lapse first among the rarer
        // actions.
        const QImage menuClosed = grab(homeWin->rect);
        click(*homeWin, home::firstCover.center(), 3);
        ASSERT_TRUE(waitFor(QStringLiteral("l10-menu"),
                            [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
        expectOneLanguage(QStringLiteral("l10-menu"));
        ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCover.center(), 5, 3, QStringLiteral("l10-menu")));
        std::optional<ProgramWindow> lapse;
        ASSERT_TRUE(waitFor(QStringLiteral("l11-time-lapse"), [&] { return (lapse = otherWindow(homeTitle)).has_value(); }));
        ASSERT_TRUE(item(lapse->name, QStringLiteral("videoBackButton"), QStringLiteral("l11-time-lapse")).has_value());
        ASSERT_TRUE(waitStill(*lapse, QStringLiteral("l11-time-lapse")));
        shot(QStringLiteral("l11-time-lapse"), *lapse);
        expectOneLanguage(QStringLiteral("l11-time-lapse"));

        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(QLatin1Char('\n')).toStdString();
        keepHangReports();
    }

    QString m_language;
    QTemporaryDir m_probeDir;
    QString m_probe;
    int m_asked = 0;
};

TEST_F(LanguageWalk, AnEnglishPersonsScreensShowNoChinese)
{
    startIn(QStringLiteral("en"));
    if (HasFatalFailure())
        return;
    walk(QStringLiteral("The last layer cannot be deleted"));
}

// Runs once the Chinese translation file is in the sources.
TEST_F(LanguageWalk, AChinesePersonsScreensShowNoEnglish)
{
    const QString sources = qEnvironmentVariable("ORV_TEST_SOURCE_DIR");
    if (!QFileInfo::exists(sources + QStringLiteral("/i18n/orvina_zh_CN.ts")))
        GTEST_SKIP() << "no i18n/orvina_zh_CN.ts in " << sources.toStdString();
    startIn(QStringLiteral("zh_CN"));
    if (HasFatalFailure())
        return;
    walk(QStringLiteral("不能删除最后图层"));
}

} // namespace
