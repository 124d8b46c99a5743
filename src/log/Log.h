#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's log file under the data root, fed by every Qt message of the
// process. Ordinary records go through an asynchronous logger; fatal lines
// and crash lines through a synchronous one, so they are on disk before the
// process dies.
class Log {
public:
    Log() = delete;

    // Opens "<data root>/log/<name>_<yyyyMMdd>.log", installs the message
    // handler and writes the header block. A later call only cleans up old
    // files and changes the level. An empty name does nothing.
    static void setup(int argc, char* argv[], const QString& name, int level);
    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Restores Qt's default handler, writes out every queued record and
    // closes the file.
    static void shutdown();
    // Empties the file and keeps logging into it.
    static void clearContent();
    // A time-stamped line written and flushed at once (crash handlers).
    static void writeRawLine(const QByteArray& text);
    static void writeSync(const QByteArray& text);
    static QByteArray lastFatalMessage();

    // Now at the fixed offset UTC+08:00, whatever the system's time zone.
    static QDateTime currentTime();
    static QString windowsVersionText();
    static QString makeFilePath();
    // Deletes our own log files last modified more than 30 days ago.
    static void removeOldFiles();

    static QString appName();
    static QString filePath();
    static int level();
    // Filter rank of a message type: Fatal 0 ... Debug 4.
    static int messageRank(QtMsgType type);

    // The line a message becomes (without the line end).
    static QByteArray formatRecord(QtMsgType type, const QMessageLogContext& context, const QString& text);
};
