// Every compile of the build, as CMake recorded it: a macro whose value names
// this clone's source or build folder makes the object differ between
// clones, and a fresh clone compiles it again instead of taking it from
// ccache (which rewrites folder paths only where they are whole arguments).
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QStringList compileArguments(const QJsonObject& entry)
{
    if (entry.contains(QStringLiteral("arguments"))) {
        QStringList arguments;
        for (const QJsonValue& v : entry.value(QStringLiteral("arguments")).toArray())
            arguments << v.toString();
        return arguments;
    }
    // The Ninja generator writes the command line whole; no argument of
    // ours holds a space inside quotes.
    return entry.value(QStringLiteral("command")).toString().split(QRegularExpression(QStringLiteral("\\s+")),
                                                                     Qt::SkipEmptyParts);
}

} // namespace

TEST(CompileDefinitions, NoneNamesTheFoldersOfThisClone)
{
    QFile file(orv::test::builtFile("compile_commands.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_GT(entries.size(), 100) << "every target's compiles are recorded";

    const QString sourceDir = QDir(orv::test::sourceDir()).canonicalPath();
    const QString binaryDir = QDir(orv::test::binaryDir()).canonicalPath();
    ASSERT_FALSE(sourceDir.isEmpty());
    ASSERT_FALSE(binaryDir.isEmpty());

    QStringList offending;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        for (const QString& argument : compileArguments(entry)) {
            if (!argument.startsWith(QLatin1String("-D")))
                continue;
            if (argument.contains(sourceDir) || argument.contains(binaryDir))
                offending << entry.value(QStringLiteral("file")).toString() + QStringLiteral(": ") + argument;
        }
    }
    offending.removeDuplicates();
    EXPECT_TRUE(offending.isEmpty()) << offending.size() << " compiles, for example:\n"
                                     << offending.mid(0, 10).join(QLatin1Char('\n')).toStdString();
}
