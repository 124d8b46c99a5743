#include "helper/SysInfo.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

// The registry value buffer holds 260 wide characters.
constexpr int kBiosValueChars = 260;

QMutex g_mutex;
QString g_biosFolder;
std::atomic<int> g_buildOverride{0};
std::atomic<bool> g_buildOverridden{false};

QString biosFolder()
{
    QMutexLocker lock(&g_mutex);
    return g_biosFolder.isEmpty() ? QStringLiteral("/sys/class/dmi/id") : g_biosFolder;
}

// The firmware tables name the registry's BIOS values differently.
QString dmiFileFor(const QString& name)
{
    if (name == QLatin1String("SystemManufacturer"))
        return QStringLiteral("sys_vendor");
    if (name == QLatin1String("SystemProductName"))
        return QStringLiteral("product_name");
    return {};
}

} // namespace

QString SysInfo::systemManufacturer()
{
    return readBiosString(QStringLiteral("SystemManufacturer"));
}

QString SysInfo::systemProductName()
{
    return readBiosString(QStringLiteral("SystemProductName"));
}

QString SysInfo::readBiosString(const QString& name)
{
    const QString file = dmiFileFor(name);
    if (file.isEmpty())
        return {};
    QFile f(biosFolder() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.read(4 * kBiosValueChars));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // sysfs ends each value with a line end.
    text = text.trimmed();
    text.truncate(kBiosValueChars);
    return text;
}

int SysInfo::currentBuildNumber()
{
    if (g_buildOverridden.load())
        return g_buildOverride.load();
    return -1;
}

void SysInfo::setBiosFolder(const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_biosFolder = folder;
}

void SysInfo::overrideCurrentBuildNumber(std::optional<int> build)
{
    g_buildOverride.store(build.value_or(0));
    g_buildOverridden.store(build.has_value());
}
