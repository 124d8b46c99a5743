#include "WineSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orv::test {

namespace {

// Debian's wine64 package keeps its loader and server out of the PATH.
QString wineTool(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/wine")});
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

QString prefix() { return qEnvironmentVariable("ORV_TEST_WINEPREFIX"); }

// One wineserver for the test process's programs; it ends 30 s after the
// last of them, so nothing outlives the run for long.
void keepServer()
{
    static const bool started = [] {
        QProcess server;
        server.setProcessEnvironment(WineSession::environment());
        server.start(wineTool(QStringLiteral("wineserver")), {QStringLiteral("-p30")});
        server.waitForFinished(60000);
        return true;
    }();
    (void)started;
}

} // namespace

QString WineSession::unavailableReason()
{
    if (wineTool(QStringLiteral("wine64")).isEmpty())
        return QStringLiteral("wine64 is not installed");
    if (prefix().isEmpty() || !QFileInfo(prefix() + "/system.reg").exists())
        return QStringLiteral("no prepared Wine prefix (ORV_TEST_WINEPREFIX)");
    if (qEnvironmentVariableIsEmpty("ORV_WINDOWS_BIN"))
        return QStringLiteral("no cross-built Windows programs (ORV_WINDOWS_BIN)");
    return {};
}

QString WineSession::windowsBinary(const QString& name)
{
    return QDir(qEnvironmentVariable("ORV_WINDOWS_BIN")).filePath(name);
}

QString WineSession::windowsPath(const QString& unixPath)
{
    QString path = QFileInfo(unixPath).absoluteFilePath();
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + path;
}

QProcessEnvironment WineSession::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix());
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    // The programs open no window; without a display Wine needs none.
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

std::unique_ptr<QProcess> WineSession::start(const QString& program, const QStringList& arguments,
                                             const QProcessEnvironment& extra)
{
    keepServer();
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(wineTool(QStringLiteral("wine64")), QStringList{program} + arguments);
    return process;
}

WineSession::Result WineSession::run(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& extra, int deadlineMs)
{
    auto process = start(program, arguments, extra);
    Result result;
    result.finished = process->waitForFinished(deadlineMs);
    if (!result.finished) {
        process->kill();
        process->waitForFinished(10000);
    }
    result.output = process->readAll();
    result.exitCode = result.finished && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return result;
}

} // namespace orv::test
