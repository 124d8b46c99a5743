#include "helper/AppInfoPlatform.h"

#include "platform/machine_facts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <unistd.h>

namespace orv::app {
namespace {

// Values of /proc/meminfo in bytes, by key; 0 when absent.
quint64 meminfoBytes(const QByteArray& data, const QByteArray& key)
{
    for (const QByteArray& line : data.split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

} // namespace

// Physical figures come from the engine's machine facts. Linux has no commit
// limit in its default overcommit mode, so what can still be committed is
// what the kernel could hand out without the OOM killer: available memory
// plus free swap.
bool globalMemoryStatusEx(AppInfoMemoryStatus* out)
{
    platform::MemoryStatus phys;
    if (!platform::machineFacts().globalMemoryStatus(&phys))
        return false;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // /proc files report size 0; read to the end.
    const QByteArray data = f.readAll();
    out->totalPhys = phys.totalPhys;
    out->availPhys = phys.availPhys;
    out->availPageFile = phys.availPhys + meminfoBytes(data, "SwapFree");
    return true;
}

quint64 processWorkingSet()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return fields[1].toULongLong() * quint64(page > 0 ? page : 4096);
}

// The machine-wide key of the Windows build is a system-scope settings file
// here: <system settings folder>/Qarvel/OrvinaPro.conf, key "Channel".
QString readChannelValue(const QString& fallback)
{
    const QSettings key(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Qarvel"),
                        QStringLiteral("OrvinaPro"));
    return key.value(QStringLiteral("Channel"), fallback).toString();
}

void terminateCurrentProcess(int exitCode)
{
    _exit(exitCode);
}

AppInfoProbes AppInfoProbes::system()
{
    AppInfoProbes p;
    p.memoryStatus = &globalMemoryStatusEx;
    p.workingSet = &processWorkingSet;
    p.clockMs = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.elapsed();
    };
    return p;
}

} // namespace orv::app
