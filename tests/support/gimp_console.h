#pragma once

// gimp-console as an independent reader and writer of our files. Each check
// gets a GIMP folder of its own whose gimprc names only the plug-ins it
// needs: in a new folder GIMP first asks every plug-in it finds what it
// offers, over a hundred programs started, which cost many times the check.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orv::test {

// The console program; empty when GIMP is not installed.
inline QString gimpConsoleProgram()
{
    for (const char* name : {"gimp-console-2.10", "gimp-console"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The folder GIMP's own plug-ins are installed in; empty when none is found.
inline QString gimpPluginFolder()
{
    for (const char* dir : {"/usr/lib/gimp/2.0/plug-ins", "/usr/lib/x86_64-linux-gnu/gimp/2.0/plug-ins",
                            "/usr/lib64/gimp/2.0/plug-ins", "/usr/local/lib/gimp/2.0/plug-ins"}) {
        if (QFileInfo(QLatin1String(dir) + QStringLiteral("/script-fu")).isDir())
            return QLatin1String(dir);
    }
    return {};
}

// A GIMP folder (GIMP2_DIRECTORY) with the data folders GIMP expects and a
// gimprc whose plug-in path holds links to script-fu and the named plug-ins.
class GimpFolder {
public:
    explicit GimpFolder(const QStringList& plugins = {})
    {
        const QString installed = gimpPluginFolder();
        if (!m_dir.isValid() || installed.isEmpty())
            return;
        for (const char* sub : {"gradients", "brushes", "patterns", "palettes", "tool-presets", "dynamics",
                                "mypaint-brushes", "fonts", "plug-ins-linked"})
            QDir().mkpath(m_dir.filePath(QLatin1String(sub)));
        for (const QString& name : QStringList{QStringLiteral("script-fu")} + plugins) {
            if (!QFile::link(installed + QLatin1Char('/') + name, linked() + QLatin1Char('/') + name))
                return;
        }
        // An empty tag cache: without one GIMP complains that it cannot read it.
        QFile tags(m_dir.filePath(QStringLiteral("tags.xml")));
        m_valid = tags.open(QIODevice::WriteOnly)
                  && tags.write("<?xml version='1.0' encoding='UTF-8'?>\n<tags>\n</tags>\n") > 0 && setGimprc(QString());
    }

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

    // The gimprc: the plug-in path and the extra lines, e.g. a brush path.
    bool setGimprc(const QString& extraLines)
    {
        QFile rc(m_dir.filePath(QStringLiteral("gimprc")));
        if (!rc.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray text = QStringLiteral("(plug-in-path \"%1\")\n%2\n").arg(linked(), extraLines).toUtf8();
        return rc.write(text) == text.size();
    }

    // The environment of a program that starts GIMP with this folder.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GIMP2_DIRECTORY"), m_dir.path());
        return env;
    }

private:
    QString linked() const { return m_dir.filePath(QStringLiteral("plug-ins-linked")); }

    QTemporaryDir m_dir;
    bool m_valid = false;
};

struct GimpRun {
    bool finished = false;
    int exitCode = -1;
    QString output; // standard output and error together
};

// gimp-console without a window, data or fonts, running the batch commands
// in turn and then quitting.
inline GimpRun runGimpBatch(const GimpFolder& folder, const QStringList& commands, int timeoutMs)
{
    GimpRun run;
    QStringList args{QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-f")};
    for (const QString& command : commands)
        args << QStringLiteral("-b") << command;
    args << QStringLiteral("-b") << QStringLiteral("(gimp-quit 0)");
    QProcess process;
    process.setProcessEnvironment(folder.environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gimpConsoleProgram(), args);
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace orv::test
