#pragma once

// The walks of the program's network features: the real program against the
// loopback API server and object store, signed in (or not) as an earlier
// sign-in left it, with no update to tell of.
#include "e2e_driver.h"

#include "ApiServer.h"
#include "OssStore.h"
#include "helper/SettingsKeys.h"

#include <platform/aes_cipher.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace e2e {

// The account of the loopback server's sign-in (routes_account.py).
constexpr int kWalkUserId = 1024;
constexpr char kWalkToken[] = "tok-SECRET-1024";

inline bool near(QRgb c, QRgb want, int tolerance = 40)
{
    return qAbs(qRed(c) - qRed(want)) < tolerance && qAbs(qGreen(c) - qGreen(want)) < tolerance
        && qAbs(qBlue(c) - qBlue(want)) < tolerance;
}
// The theme's accent: highlighted buttons, ticked rows, progress.
inline bool isAccentBlue(QRgb c) { return near(c, qRgb(0x00, 0xA2, 0xFF)); }
inline bool isSuccessGreen(QRgb c) { return near(c, qRgb(0x4C, 0xC3, 0x8A)); }
inline bool isDangerRed(QRgb c) { return near(c, qRgb(0xF0, 0x60, 0x5A)); }
// The loopback pages: green until they have their answer, blue once it came.
inline bool isPageGreen(QRgb c) { return near(c, qRgb(0x22, 0xaa, 0x77), 24); }
inline bool isPageBlue(QRgb c) { return near(c, qRgb(0x22, 0x55, 0xcc), 24); }
inline bool isPageRed(QRgb c) { return near(c, qRgb(0xcc, 0x22, 0x22), 24); }

// The box around the pixels that pass the test; empty when none does.
inline QRect boxOf(const QImage& image, const PixelTest& test)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class EndToEndNetwork : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        QString error;
        ASSERT_TRUE(m_api.start(&error)) << error.toStdString();
        ASSERT_TRUE(m_oss.start(m_api, &error)) << error.toStdString();
        ASSERT_TRUE(m_api.script({{"path", "/api/update/checkUpdate"},
                                  {"json", QJsonObject{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}}}}));
    }

    QString dataRoot() const { return m_home.filePath(QStringLiteral("data")); }

    // The program's settings point it at the loopback servers; signed in as
    // an earlier sign-in left it, or signed out.
    void pointAtServers(bool signedIn)
    {
        const QString root = dataRoot();
        {
            QSettings bootstrap(m_home.filePath(QStringLiteral(".orvina.ini")), QSettings::IniFormat);
            bootstrap.setValue(QStringLiteral("rootDir"), root);
        }
        QSettings settings(root + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("logLevel"), QStringLiteral("3"));
        settings.setValue(QStringLiteral("apiBaseUrl"), m_api.baseUrl());
        settings.setValue(QStringLiteral("h5BaseUrl"), m_api.baseUrl());
        settings.setValue(QStringLiteral("ossEndpoint"), m_oss.store().endpoint());
        if (signedIn) {
            const QJsonObject user{{QStringLiteral("id"), kWalkUserId},
                                   {QStringLiteral("nickname"), QStringLiteral("Walker")},
                                   {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), kWalkToken}}}};
            const QByteArray cipher =
                orv::platform::AesCipher(SettingsKeys::userRecordKey(), SettingsKeys::userRecordIv())
                    .encrypt(QJsonDocument(user).toJson(QJsonDocument::Compact));
            ASSERT_FALSE(cipher.isEmpty());
            settings.setValue(QStringLiteral("user"), QString::fromLatin1(cipher.toBase64()));
        }
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    // Starts the program and waits for its home, drawn.
    std::optional<ProgramWindow> startAtHome(const QString& step)
    {
        start();
        if (!m_program.waitForStarted(kStartMs)) {
            ADD_FAILURE() << m_program.errorString().toStdString();
            return std::nullopt;
        }
        std::optional<ProgramWindow> homeWin;
        if (!waitFor(step, [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs))
            return std::nullopt;
        const QRect area = account::area(homeWin->rect);
        if (!waitFor(step, [&] {
                const QImage bar = grabIn(*homeWin, area);
                return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
            }))
            return std::nullopt;
        return homeWin;
    }

    // A new 800 x 600 canvas from the home, one black stroke, saved, and back
    // home, where its cover shows the stroke (signed in, below the cloud bar).
    bool paintADraft(std::optional<ProgramWindow>& homeWin, const QString& step)
    {
        const QImage plainHome = grab(homeWin->rect);
        if (!actUntil(step, [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
                      [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }))
            return false;
        keys(*homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(*homeWin, {QStringLiteral("Return")});
        std::optional<ProgramWindow> drawWin;
        if (!waitFor(step, [&] { return (drawWin = drawWindow()).has_value(); }) || !waitBlankCanvas(*drawWin, step))
            return false;
        drag(*drawWin, draw::firstFrom, draw::firstTo);
        moveTo(*drawWin, draw::restingPoint);
        if (!waitFor(step, [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }))
            return false;
        const QString folder = draftFolder();
        if (folder.isEmpty()) {
            ADD_FAILURE() << "no draft folder below " << m_home.path().toStdString();
            return false;
        }
        const QDateTime before = latestChange(folder);
        keys(*drawWin, {QStringLiteral("ctrl+s")});
        if (!waitFor(step, [&] { return latestChange(folder) > before; }) || !waitFor(step, [&] {
                closeHangNotice(*drawWin);
                return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
            }))
            return false;
        click(*drawWin, draw::backButton);
        const QRect covers(home::firstCover.x(), home::firstCover.y(), home::firstCover.width(),
                           home::firstCover.height() + 52);
        return waitFor(step, [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }) &&
               waitFor(step, [&] { return countIf(grabIn(*homeWin, covers), isDark) > 20; });
    }

    // Clicks at a point of the window until the screen there changes.
    bool clickUntilChanged(const ProgramWindow& window, QPoint at, const QRect& watched, const QString& step,
                           int least = 200)
    {
        const QImage before = grabIn(window, watched);
        return actUntil(step, [&] { click(window, at); },
                        [&] { return differingPixels(grabIn(window, watched), before, 16) > least; });
    }

    // Clicks a button of a row of choices until it is filled with the accent,
    // its choice the one shown; `fill` is a strip inside it, off its text.
    bool clickUntilShown(const ProgramWindow& window, QPoint at, const QRect& fill, const QString& step)
    {
        return actUntil(step, [&] { click(window, at); },
                        [&] { return shareOf(grabIn(window, fill), account::isAccent) > 0.9; });
    }

    // The window of that title, once it shows.
    std::optional<ProgramWindow> waitWindow(const QString& title, const QString& step, int ms = kStepMs)
    {
        std::optional<ProgramWindow> found;
        waitFor(step, [&] { return (found = namedWindow(title)).has_value(); }, ms);
        return found;
    }

    // Waits until the window shows more than one colour, then until it
    // stops changing.
    bool waitDrawn(const ProgramWindow& window, const QString& step)
    {
        return waitFor(step, [&] {
                   const QImage now = grab(window.rect);
                   return countIf(now, [&](QRgb c) { return c != now.pixel(now.width() / 2, now.height() / 2); }) > 2000;
               }) && waitStill(window, step);
    }

    // The objects stored with a PUT whose answer was 200, bucket and key.
    QList<QPair<QString, QString>> storedObjects()
    {
        QList<QPair<QString, QString>> out;
        for (const orv::test::OssStoreRequest& r : m_oss.store().requests())
            if (r.method == QLatin1String("PUT") && r.status == 200)
                out.append({r.bucket, r.key});
        return out;
    }
    // The stored object of that key, whatever its bucket.
    QByteArray storedContent(const QString& key)
    {
        for (const auto& object : storedObjects())
            if (object.second == key)
                return m_oss.store().content(object.first, key);
        return {};
    }

    static QString formValue(const orv::test::ApiRequest& request, const QString& key)
    {
        for (const auto& item : request.formItems())
            if (item.first == key)
                return item.second;
        return {};
    }

    // The last request of the path, or an empty one.
    orv::test::ApiRequest lastRequest(const QString& path)
    {
        const auto all = m_api.requests(path);
        return all.isEmpty() ? orv::test::ApiRequest{} : all.last();
    }

    // No QML problem in the run's output and log, and no token in any log or
    // output below the test's home.
    void checkOutputs(const QStringList& secrets = {})
    {
        QStringList warnings = qmlWarnings();
        // Qt's web engine module says the other of some of its own types
        // when a page loads.
        warnings.removeIf([](const QString& line) { return line.contains(QLatin1String("is neither a QObject")); });
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        const QStringList leaked = leaks(m_home.path(), QStringList{QString::fromLatin1(kWalkToken)} + secrets);
        EXPECT_TRUE(leaked.isEmpty()) << leaked.join(QLatin1Char('\n')).toStdString();
    }

    void closeHome(const ProgramWindow& homeWin, const QString& step)
    {
        click(homeWin, home::closeButton(homeWin.rect));
        ASSERT_TRUE(waitFor(step, [&] { return m_program.state() == QProcess::NotRunning; }));
    }

    orv::test::ApiServer m_api;
    orv::test::OssLoopback m_oss;
};

} // namespace e2e
