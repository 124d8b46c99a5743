#pragma once
// Runs the Windows forms of the program's small deliverables under Wine: the
// prefix the suite prepares once (ORV_TEST_WINEPREFIX), the cross-built
// programs (ORV_WINDOWS_BIN), and a wineserver kept for the session so each
// program starts without a fresh server.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv::test {

class WineSession {
public:
    // Empty when the session can run Windows programs; else why not.
    static QString unavailableReason();

    // A cross-built file, by name.
    static QString windowsBinary(const QString& name);
    // The Windows path of a path on this machine (drive Z: is the root).
    static QString windowsPath(const QString& unixPath);

    // The environment of the Windows programs: the prefix, no debug output,
    // no Mono or Gecko offers.
    static QProcessEnvironment environment();

    struct Result {
        int exitCode = -1;
        bool finished = false;
        QByteArray output; // standard output and error
    };
    // Runs `program` (a Windows program, a Unix path) with `arguments` and
    // waits for it to end.
    static Result run(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& extra = QProcessEnvironment(), int deadlineMs = 120000);
    // Starts it and leaves it running; the caller waits for it.
    static std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments,
                                           const QProcessEnvironment& extra = QProcessEnvironment());
};

} // namespace orv::test
