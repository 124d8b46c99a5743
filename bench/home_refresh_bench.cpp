// The home of the real program while the cloud's list of 2,000, 8,000 and
// 32,000 drafts is fetched and shown, against the loopback API server. The
// program is started signed in, three times on one computer: the first
// start brings every draft, the next ones a list where each draft got a new
// title. The answer is held back until the start is over, and from then on
// the window is sent _NET_WM_PING every 20 ms, which only a free GUI thread
// answers: the longest round trip is the longest the window froze while
// the list merged and the home showed it. ORV_BENCH_PROGRAM names another
// build of the program to time (an older one, for a before and after).
//
// Run under an X display: tests/support/xvfb/with_display.sh.

#include "ApiServer.h"
#include "LargeDraftList.h"
#include "helper/SettingsKeys.h"
#include "program_env.h"
#include "x_windows.h"

#include <platform/aes_cipher.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The loopback server's signed-in account (routes_account.py).
constexpr int kUser = 1024;
constexpr char kToken[] = "tok-SECRET-1024";
constexpr int kStarts = 3;
// Long enough for the program's own start to be over, short of the five
// seconds the program waits for an answer to begin.
constexpr int kAnswerHeldMs = 4200;
constexpr int kPingEveryMs = 20;

QJsonObject listAnswer(int drafts, int version)
{
    return orv::test::largeDraftListAnswer(kUser, drafts, version, 700000, QStringLiteral("bench-home-"));
}

// A computer of its own, signed in as the bench's user.
bool makeComputer(const QString& home, const QString& apiBase)
{
    const QString root = home + QStringLiteral("/data");
    if (!QDir().mkpath(root))
        return false;
    {
        QSettings bootstrap(home + QStringLiteral("/.orvina.ini"), QSettings::IniFormat);
        bootstrap.setValue(QStringLiteral("rootDir"), root);
    }
    const QJsonObject user{{QStringLiteral("id"), kUser},
                           {QStringLiteral("nickname"), QStringLiteral("Bench")},
                           {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), QString::fromLatin1(kToken)}}}};
    const QByteArray cipher = orv::platform::AesCipher(SettingsKeys::userRecordKey(), SettingsKeys::userRecordIv())
                                  .encrypt(QJsonDocument(user).toJson(QJsonDocument::Compact));
    QSettings settings(root + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("apiBaseUrl"), apiBase);
    settings.setValue(QStringLiteral("h5BaseUrl"), apiBase);
    settings.setValue(QStringLiteral("user"), QString::fromLatin1(cipher.toBase64()));
    settings.sync();
    return !cipher.isEmpty() && settings.status() == QSettings::NoError;
}

// Pings one window and times the answers.
class WindowPinger {
public:
    WindowPinger()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        // The window answers on the root window, to those who watch it.
        XSelectInput(m_display, m_root, StructureNotifyMask | SubstructureNotifyMask);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
    }
    ~WindowPinger()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    // Pings until the deadline, one ping out at a time, the next
    // kPingEveryMs after the last was sent; the longest round trip in ms.
    double longestUntil(Window window, const QDeadlineTimer& until)
    {
        double longest = 0;
        while (!until.hasExpired()) {
            QElapsedTimer sent;
            sent.start();
            const long stamp = ++m_serial;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = m_protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(m_ping);
            event.xclient.data.l[1] = stamp;
            event.xclient.data.l[2] = long(window);
            XSendEvent(m_display, window, False, NoEventMask, &event);
            XFlush(m_display);
            // A frozen window holds the answer: the wait goes on past the
            // deadline, so that the freeze is measured whole.
            if (!waitAnswer(stamp, 120000))
                return -1;
            longest = std::max(longest, sent.nsecsElapsed() / 1e6);
            const qint64 rest = kPingEveryMs - sent.elapsed();
            if (rest > 0)
                waitAnswer(-1, int(rest));
        }
        return longest;
    }

private:
    // Reads events until the answer to stamp came (stamp -1: only drains
    // them for ms).
    bool waitAnswer(long stamp, int ms)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == m_ping
                    && event.xclient.data.l[1] == stamp)
                    return true;
            }
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return stamp == -1;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<qint64>(left, 1000)));
        }
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_protocols = 0;
    Atom m_ping = 0;
    long m_serial = 0;
};

QString programPath()
{
    const QString chosen = qEnvironmentVariable("ORV_BENCH_PROGRAM");
    return chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/orvina") : chosen;
}

// Longest stall per start, by draft count.
std::map<int, std::vector<double>> stalls;
// One connection for the whole run: the display's server ends with its
// last client.
WindowPinger* pinger = nullptr;

void BM_HomeRefreshStall(benchmark::State& state)
{
    const int drafts = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir home;
        orv::test::ApiServer api;
        QString error;
        if (!home.isValid() || !api.start(&error) || !pinger->ok() || !makeComputer(home.path(), api.baseUrl())) {
            state.SkipWithError(qPrintable(QStringLiteral("no computer, server or display: ") + error));
            return;
        }
        api.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/update/checkUpdate")},
                               {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1},
                                                                    {QStringLiteral("data"), QJsonValue()},
                                                                    {QStringLiteral("msg"), QString()}}}});
        for (int start = 0; start < kStarts; ++start) {
            api.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/draft/info")},
                                   {QStringLiteral("delay_ms"), kAnswerHeldMs},
                                   {QStringLiteral("json"), listAnswer(drafts, start + 2)}});
            const int asked = int(api.requests(QStringLiteral("/api/draft/info")).size());
            QProcess program;
            program.setProcessEnvironment(orv::test::programEnvironment(home.path()));
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.setStandardOutputFile(QProcess::nullDevice());
            program.start(programPath(), {});
            if (!program.waitForStarted(30000)) {
                state.SkipWithError("the program did not start");
                return;
            }
            // The request goes out while the program starts; its answer
            // comes kAnswerHeldMs later.
            if (!api.waitForRequests(QStringLiteral("/api/draft/info"), asked + 1)) {
                state.SkipWithError("the program asked for no list");
                return;
            }
            QElapsedTimer sinceAsked;
            sinceAsked.start();
            if (api.requests(QStringLiteral("/api/draft/info")).last().queryValue(QStringLiteral("userId"))
                != QString::number(kUser)) {
                state.SkipWithError("the program asked for the list signed out");
                return;
            }
            Window window = 0;
            for (QDeadlineTimer found(60000); !window && !found.hasExpired();) {
                for (const orv::test::XWindow& w : orv::test::visibleWindowsOf(program.processId(), 5000))
                    if (w.name == QStringLiteral("Orvina"))
                        window = Window(w.id.toULong());
            }
            if (!window || sinceAsked.elapsed() > kAnswerHeldMs - 300) {
                state.SkipWithError("the home did not show before the answer");
                return;
            }
            // Ping from just before the answer comes until the list has
            // long been shown: the time grows with the list.
            pinger->longestUntil(window, QDeadlineTimer(kAnswerHeldMs - 200 - sinceAsked.elapsed()));
            const double longest = pinger->longestUntil(window, QDeadlineTimer(8000 + drafts / 2));
            program.terminate();
            if (!program.waitForFinished(30000)) {
                program.kill();
                program.waitForFinished(10000);
            }
            if (longest < 0) {
                state.SkipWithError("the window stopped answering");
                return;
            }
            stalls[drafts].push_back(longest);
        }
    }
}
BENCHMARK(BM_HomeRefreshStall)->Arg(2000)->Arg(8000)->Arg(32000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pinger = new WindowPinger;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nlongest GUI-thread stall while the list is fetched and shown, per start (ms)\n");
    std::printf("%-8s %-30s %8s\n", "drafts", "each start", "worst");
    bool met = true;
    for (const auto& [drafts, each] : stalls) {
        QStringList text;
        for (double ms : each)
            text << QString::number(ms, 'f', 0);
        const double worst = each.empty() ? 0 : *std::max_element(each.begin(), each.end());
        std::printf("%-8d %-30s %8.0f\n", drafts, qPrintable(text.join(QStringLiteral(" "))), worst);
        if (drafts == 32000 && worst >= 50)
            met = false;
    }
    if (stalls[32000].empty())
        met = false;
    std::printf("goal: no stall of 50 ms or more at 32,000 drafts: %s\n", met ? "met" : "NOT met");
    delete pinger;
    benchmark::Shutdown();
    return met ? 0 : 2;
}
