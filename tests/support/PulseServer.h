#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace orv::test {
// A private PulseAudio server for tests that play or record sound: its own
// runtime folder, one null sink as the default output and that sink's
// monitor as the default input. Qt lists no monitor sources, so the input
// is a plain source remapped from the monitor: what is played is recorded. Qt's audio backend connects once per
// process, so one server serves the whole test process: call instance()
// before anything touches Qt's audio, and check started().
class PulseServer {
public:
    // Starts the server on first use (PULSE_SERVER then names it for this
    // process and its children); the server ends with the process.
    static PulseServer& instance();

    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts a server and waits until it answers; false with error() set
    // when it could not start in time.
    bool start();
    void stop();
    // Removes the server's folder and leaves the server running.
    void removeFolder();

    bool started() const { return pid > 0; }
    QString error() const { return lastError; }
    // "unix:<folder>/native", the value PULSE_SERVER takes.
    QString address() const;
    QString sinkName() const { return QStringLiteral("orv_null"); }
    QString monitorName() const { return sinkName() + QStringLiteral(".monitor"); }
    // The default input: the monitor under a name Qt lists.
    QString sourceName() const { return QStringLiteral("orv_null_input"); }
    // The server's own log, for failure messages.
    QString log() const;

private:
    bool answers() const;

    std::unique_ptr<QTemporaryDir> dir;
    qint64 pid = -1;
    QString lastError;
};
} // namespace orv::test
