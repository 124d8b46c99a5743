#pragma once

// A Secret Service of the test's own: a private D-Bus session bus and a
// gnome-keyring daemon on it, whose keyring files live in the given home.
// Both are children of the test and bounded in time; they stop with it.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QString>
#include <QTest>

#include <memory>

namespace orv::test {

// Call once the process's bus address names the private bus (see
// secret_service_bus.cpp).
bool keepProcessWhenTheSessionBusGoes();

class PrivateSecretService {
public:
    static constexpr int kWaitMs = 20000;

    // home: where the keyring keeps its files ($HOME/.local/share/keyrings).
    explicit PrivateSecretService(const QString& home)
        : m_home(home), m_runtimeDir(QStringLiteral("/tmp/orvss-XXXXXX"))
    {
        // A socket path must stay short (108 bytes), so the bus does not live
        // in the test's deep work folder.
        m_runtime = m_runtimeDir.path();
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_address = QStringLiteral("unix:path=") + m_runtime + QStringLiteral("/bus");
    }
    ~PrivateSecretService() { stop(); }
    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    QString address() const { return m_address; }
    QString error() const { return m_error; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // No display: the keyring must never ask a person for anything.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
            m_error = QStringLiteral("dbus-daemon or gnome-keyring-daemon is missing");
            return false;
        }
        // A bus that starts no service of its own: the system's session
        // configuration would start a second, locked keyring on first use.
        const QString config = m_runtime + QStringLiteral("/bus.conf");
        QFile conf(config);
        if (!conf.open(QIODevice::WriteOnly)
            || conf.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                         "<busconfig><type>session</type><listen>%1</listen>"
                                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                         "<allow eavesdrop=\"true\"/>"
                                         "<allow own=\"*\"/></policy></busconfig>\n")
                              .arg(m_address)
                              .toUtf8())
                   < 0) {
            m_error = QStringLiteral("cannot write the bus configuration");
            return false;
        }
        conf.close();
        m_bus = std::make_unique<QProcess>();
        m_bus->setProcessEnvironment(environment());
        m_bus->start(QStringLiteral("timeout"), {QStringLiteral("600"), QStringLiteral("dbus-daemon"),
                                                 QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
        if (!m_bus->waitForStarted(kWaitMs)
            || !QTest::qWaitFor([this] { return m_bus->canReadLine() || m_bus->state() != QProcess::Running; },
                                kWaitMs)
            || m_bus->state() != QProcess::Running) {
            m_error = QStringLiteral("the private bus did not start: ") + QString::fromUtf8(m_bus->readAllStandardError());
            return false;
        }
        // The login keyring is made on first unlock, with the password read
        // from standard input.
        m_keyring = std::make_unique<QProcess>();
        m_keyring->setProcessEnvironment(environment());
        m_keyring->start(QStringLiteral("timeout"),
                         {QStringLiteral("600"), QStringLiteral("gnome-keyring-daemon"), QStringLiteral("--foreground"),
                          QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring->waitForStarted(kWaitMs)) {
            m_error = QStringLiteral("gnome-keyring-daemon did not start");
            return false;
        }
        m_keyring->write("orvina-test");
        m_keyring->closeWriteChannel();
        // Ready once a secret can be stored and found again.
        const bool ready = QTest::qWaitFor(
            [this] {
                return tool({QStringLiteral("store"), QStringLiteral("--label=probe"), QStringLiteral("probe"),
                             QStringLiteral("1")},
                            "ready")
                           .second
                       && tool({QStringLiteral("lookup"), QStringLiteral("probe"), QStringLiteral("1")}).first
                              == "ready";
            },
            kWaitMs);
        if (!ready)
            m_error = QStringLiteral("the keyring did not answer: ") + QString::fromUtf8(m_keyring->readAllStandardError());
        return ready;
    }

    void stop()
    {
        for (std::unique_ptr<QProcess>* p : {&m_keyring, &m_bus}) {
            if (*p && (*p)->state() != QProcess::NotRunning) {
                (*p)->terminate();
                if (!(*p)->waitForFinished(kWaitMs))
                    (*p)->kill();
                (*p)->waitForFinished(kWaitMs);
            }
            p->reset();
        }
    }

    // secret-tool with these arguments (and input): its output and whether
    // it ended with 0.
    std::pair<QByteArray, bool> tool(const QStringList& args, const QByteArray& input = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("secret-tool"), args);
        if (!p.waitForStarted(kWaitMs))
            return {{}, false};
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished(kWaitMs);
            return {{}, false};
        }
        return {p.readAllStandardOutput(), p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0};
    }

private:
    QString m_home;
    QTemporaryDir m_runtimeDir;
    QString m_runtime;
    QString m_address;
    QString m_error;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

} // namespace orv::test
