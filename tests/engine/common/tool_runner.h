#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "test_env.h"

namespace orv::test {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
};

// Runs an independent command-line tool (zip, unzip, md5sum, python3) to
// check results against.
inline ToolResult runTool(const QString& program, const QStringList& args, const QString& workDir = {})
{
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

// Debian's own interpreter, which carries the python3-protobuf bindings.
inline ToolResult runPython(const QString& script, const QStringList& args = {})
{
    return runTool(python3Program(), QStringList{QStringLiteral("-c"), script} + args);
}

} // namespace orv::test
