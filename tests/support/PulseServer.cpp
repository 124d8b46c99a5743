#include "PulseServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv::test {
namespace {
// The socket path must fit a sockaddr_un, so the folder stays short.
QString pulseTempTemplate() { return QDir::tempPath() + QStringLiteral("/orvpa-XXXXXX"); }

// Only the server's folder goes at exit: Qt's audio back end may still be
// connected, and frees its connection after this runs. A server stopped
// under it made libpulse abort the process on its way out, now and then;
// the server ends by itself once this process is gone (PR_SET_PDEATHSIG).
void removePulseFolderAtExit() { PulseServer::instance().removeFolder(); }
} // namespace

PulseServer& PulseServer::instance()
{
    static PulseServer* server = [] {
        auto* made = new PulseServer;
        made->start();
        std::atexit(removePulseFolderAtExit);
        return made;
    }();
    return *server;
}

PulseServer::PulseServer() = default;

PulseServer::~PulseServer() { stop(); }

QString PulseServer::address() const
{
    return dir ? QStringLiteral("unix:") + dir->path() + QStringLiteral("/native") : QString();
}

QString PulseServer::log() const
{
    if (!dir)
        return {};
    QFile file(dir->path() + QStringLiteral("/server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool PulseServer::answers() const
{
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), dir->path() + QStringLiteral("/client.conf"));
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!pactl.waitForFinished(10000)) {
        pactl.kill();
        pactl.waitForFinished(2000);
        return false;
    }
    return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

bool PulseServer::start()
{
    if (started())
        return true;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        lastError = QStringLiteral("pulseaudio or pactl is not installed");
        return false;
    }
    dir = std::make_unique<QTemporaryDir>(pulseTempTemplate());
    if (!dir->isValid()) {
        lastError = QStringLiteral("no temporary folder for the sound server");
        dir.reset();
        return false;
    }
    const QString root = dir->path();
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QDir().mkpath(root + QStringLiteral("/state"));

    QFile script(root + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly)) {
        lastError = QStringLiteral("cannot write the server script");
        return false;
    }
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1/native auth-anonymous=1\n"
                                "load-module module-null-sink sink_name=%2 rate=44100 channels=2\n"
                                "load-module module-remap-source source_name=%3 master=%2.monitor\n"
                                "set-default-sink %2\n"
                                "set-default-source %3\n")
                     .arg(root, sinkName(), sourceName())
                     .toUtf8());
    script.close();

    // Clients never start a daemon of their own when ours is not there.
    QFile clientConf(root + QStringLiteral("/client.conf"));
    if (clientConf.open(QIODevice::WriteOnly))
        clientConf.write("autospawn = no\n");
    clientConf.close();

    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls run.
    const QByteArray exe = QFile::encodeName(program);
    const QByteArray scriptArg = QFile::encodeName(script.fileName());
    const QByteArray logPath = QFile::encodeName(root + QStringLiteral("/server.log"));
    std::vector<QByteArray> args = {exe,
                                    "-n",
                                    "-F",
                                    scriptArg,
                                    "--daemonize=no",
                                    "--exit-idle-time=-1",
                                    "--use-pid-file=false",
                                    "--log-target=stderr"};
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), root + QStringLiteral("/state"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    std::vector<QByteArray> envStrings;
    for (const QString& entry : env.toStringList())
        envStrings.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        lastError = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        // The server dies with the test process, even when that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int logFd = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd >= 0) {
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
            close(logFd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid = child;

    const QString socket = root + QStringLiteral("/native");
    QDeadlineTimer deadline(30000);
    bool ready = false;
    while (!deadline.hasExpired()) {
        int status = 0;
        if (waitpid(pid_t(pid), &status, WNOHANG) == pid) {
            pid = -1;
            lastError = QStringLiteral("pulseaudio exited at start:\n") + log();
            return false;
        }
        if (QFileInfo::exists(socket) && answers()) {
            ready = true;
            break;
        }
        QThread::msleep(20);
    }
    if (!ready) {
        lastError = QStringLiteral("pulseaudio did not answer within 30 s:\n") + log();
        stop();
        return false;
    }
    qputenv("PULSE_SERVER", address().toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConf.fileName()));
    lastError.clear();
    return true;
}

void PulseServer::stop()
{
    if (pid > 0) {
        kill(pid_t(pid), SIGTERM);
        int status = 0;
        // A server that ignores the request is killed after a while.
        QDeadlineTimer deadline(10000);
        while (waitpid(pid_t(pid), &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(pid_t(pid), SIGKILL);
                waitpid(pid_t(pid), &status, 0);
                break;
            }
            QThread::msleep(10);
        }
        pid = -1;
    }
    dir.reset();
}

void PulseServer::removeFolder() { dir.reset(); }
} // namespace orv::test
