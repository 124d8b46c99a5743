// Machine facts from /proc, sysinfo, statvfs, sysfs and the primary screen.
#include "platform/machine_facts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>

namespace orv::platform {
namespace {

std::atomic<quint64> g_glDedicated{0};

quint64 meminfoKb(const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so atEnd() is true before the
    // first read; read to the end instead.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toULongLong();
    }
    return 0;
}

// Largest VRAM that a DRM driver publishes (amdgpu and friends).
quint64 sysfsVram()
{
    quint64 best = 0;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    for (const QString& card : drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(drm.filePath(card + QStringLiteral("/device/mem_info_vram_total")));
        if (f.open(QIODevice::ReadOnly))
            best = std::max(best, f.readAll().trimmed().toULongLong());
    }
    return best;
}

class LinuxMachineFacts final : public MachineFacts {
public:
    bool globalMemoryStatus(MemoryStatus* out) const override
    {
        struct sysinfo info {};
        if (sysinfo(&info) != 0)
            return false;
        out->totalPhys = quint64(info.totalram) * info.mem_unit;
        const quint64 availKb = meminfoKb("MemAvailable");
        out->availPhys = availKb ? availKb * 1024 : quint64(info.freeram) * info.mem_unit;
        return true;
    }

    bool systemTimes(SystemTimes* out) const override
    {
        QFile f(QStringLiteral("/proc/stat"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> v = f.readLine().simplified().split(' ');
        if (v.size() < 8 || v[0] != "cpu")
            return false;
        auto at = [&](int i) { return i < v.size() ? v[i].toULongLong() : 0ULL; };
        const quint64 idle = at(4) + at(5);
        out->idle = idle;
        out->user = at(1) + at(2);
        out->kernel = at(3) + at(6) + at(7) + at(8) + idle;
        return true;
    }

    bool diskFreeSpace(const QString& path, DiskSpace* out) const override
    {
        struct statvfs st {};
        if (statvfs(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        out->total = quint64(st.f_blocks) * st.f_frsize;
        out->totalFree = quint64(st.f_bfree) * st.f_frsize;
        out->freeToCaller = quint64(st.f_bavail) * st.f_frsize;
        return true;
    }

    int windowsBuildNumber() const override { return 0; }

    QString processorName() const override
    {
        QFile f(QStringLiteral("/proc/cpuinfo"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("model name")))
                return line.section(QLatin1Char(':'), 1).trimmed();
        }
        return {};
    }

    // Without DXGI the dedicated figure comes from sysfs or the GL driver.
    // The shared figure follows Windows, which lends display adapters half of
    // the physical memory, so the layer budget stays sensible on machines
    // whose adapter reports nothing.
    AdapterMemory adapterMemory() const override
    {
        AdapterMemory m;
        m.maxDedicatedVideoMemory = std::max(sysfsVram(), g_glDedicated.load());
        MemoryStatus mem;
        if (globalMemoryStatus(&mem))
            m.maxSharedSystemMemory = mem.totalPhys / 2;
        return m;
    }

    bool monitorFacts(MonitorFacts* out) const override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        const QSize logical = screen->geometry().size();
        const qreal ratio = screen->devicePixelRatio();
        out->rectWidth = logical.width();
        out->rectHeight = logical.height();
        out->pixelWidth = qRound(logical.width() * ratio);
        out->pixelHeight = qRound(logical.height() * ratio);
        out->systemDpi = qRound(screen->logicalDotsPerInch());
        return true;
    }
};

} // namespace

MachineFacts& nativeMachineFacts()
{
    static LinuxMachineFacts facts;
    return facts;
}

void noteGLDedicatedVideoMemory(quint64 bytes)
{
    g_glDedicated.store(bytes);
}

} // namespace orv::platform
