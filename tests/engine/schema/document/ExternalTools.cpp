#include "ExternalTools.h"

#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orv::test {
namespace {

std::optional<QByteArray> run(const QString& program, const QStringList& args,
                              const QByteArray& input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

QString schemaDir()
{
    return sourceDir() + QStringLiteral("/engine/schema/proto");
}

QString protocPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("protoc"));
}

QString pythonWithProtobuf()
{
    // Debian's python first: it is the one python3-protobuf installs into.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString path = QFileInfo(candidate).isAbsolute()
                                 ? candidate
                                 : QStandardPaths::findExecutable(candidate);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (run(path, {QStringLiteral("-c"), QStringLiteral("import google.protobuf")}))
            return path;
    }
    return {};
}

std::optional<std::string> protocDecode(const std::string& type, const std::string& file,
                                        const std::string& bytes)
{
    QStringList args{QStringLiteral("-I"), schemaDir()};
    if (type.empty())
        args << QStringLiteral("--decode_raw");
    else
        args << QStringLiteral("--decode=%1").arg(QString::fromStdString(type))
             << QString::fromStdString(file);
    const auto out = run(protocPath(), args, QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!out)
        return std::nullopt;
    return out->toStdString();
}

bool generatePythonModules(const QString& outDir)
{
    QDir().mkpath(outDir);
    QStringList args{QStringLiteral("-I"), schemaDir(), QStringLiteral("--python_out=%1").arg(outDir)};
    const QStringList files = QDir(schemaDir()).entryList({QStringLiteral("*.proto")}, QDir::Files);
    return !files.isEmpty() && run(protocPath(), args + files).has_value();
}

std::optional<std::string> runPython(const QString& moduleDir, const QString& script)
{
    const QString python = pythonWithProtobuf();
    if (python.isEmpty())
        return std::nullopt;
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys; sys.path.insert(0, %1)\n").arg(
                         QStringLiteral("'%1'").arg(moduleDir))
                         + script};
    const auto out = run(python, args);
    if (!out)
        return std::nullopt;
    return std::string(out->constData(), std::size_t(out->size()));
}

} // namespace orv::test
