#pragma once

// A program's windows as X shows them, through xdotool: for the walks that
// drive the real program and the benchmarks that time it.

#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orv::test {

// One xdotool command line; its output, or nothing when it failed or took
// longer than waitMs to start or to end.
inline std::optional<QString> xdo(const QStringList& arguments, int waitMs)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(waitMs) || !process.waitForFinished(waitMs))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct XWindow {
    QString id;
    QString name;
    QRect rect;
};

// The visible windows of the process, with their titles and places; none
// too small to be a window a person sees.
inline std::vector<XWindow> visibleWindowsOf(qint64 pid, int waitMs)
{
    std::vector<XWindow> found;
    const auto ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(pid)},
                         waitMs);
    if (!ids)
        return found;
    for (const QString& id : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto name = xdo({QStringLiteral("getwindowname"), id}, waitMs);
        const auto shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, waitMs);
        if (!name || !shell)
            continue;
        QMap<QString, int> values;
        for (const QString& line : shell->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        const QRect rect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                         values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
        if (rect.width() > 1 && rect.height() > 1)
            found.push_back({id.trimmed(), name->trimmed(), rect});
    }
    return found;
}

} // namespace orv::test
