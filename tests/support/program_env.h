#pragma once
// For the tests that start the built `orvina`: where it is, and an
// environment that gives each start a home of its own, so nothing of a user
// is read or touched.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace orv::test {

inline QString builtProgram()
{
    const QString binaryDir = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    if (!binaryDir.isEmpty())
        return binaryDir + QStringLiteral("/bin/orvina");
    // Run by hand: the test binary sits in <build>/tests/bin.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/orvina");
}

inline QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
    // Chromium refuses its sandbox as root and has no GPU here.
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // The program runs on the test's X display, not offscreen.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(home + QStringLiteral("/.runtime"));
    QFile::setPermissions(home + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

// GLIBC_TUNABLES as a running process holds it, empty when unset. glibc
// ends each tunable's value with a NUL in place as it reads them: the
// entries after the variable's own hold the rest.
inline QByteArray runningTunables(qint64 pid)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return {};
    QByteArray running;
    bool inTunables = false;
    for (const QByteArray& entry : environment.readAll().split('\0')) {
        if (entry.startsWith("GLIBC_TUNABLES=")) {
            running = entry.mid(int(qstrlen("GLIBC_TUNABLES=")));
            inTunables = true;
        } else if (inTunables && entry.startsWith("glibc.")) {
            running += ':' + entry;
        } else {
            inTunables = false;
        }
    }
    return running;
}

} // namespace orv::test
