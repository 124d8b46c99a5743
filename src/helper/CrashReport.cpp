#include "helper/CrashReport.h"

#include "helper/AppInfo.h"
#include "helper/CrashMgr.h"
#include "platform/machine_facts.h"

#include <OrvEngine.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::crash {
namespace {

constexpr std::int64_t kUtc8Seconds = 8 * 3600;

// Filled at installation, read by crash-time code.
char g_dumpFolder[CrashMgr::kPathCap] = {};
char g_nameTail[1024] = {};
bool g_prepared = false;

QByteArray& preparedHead()
{
    static QByteArray* const head = new QByteArray; // outlives static destruction
    return *head;
}

QString buildStamp()
{
    const QDateTime built = QDateTime::fromString(OrvEngine::buildTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return built.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString nameTail()
{
    return QStringLiteral("_app%1_code%2_eng_vc%3_vn%4_build_%5")
        .arg(QLatin1String(AppInfo::kVersionName))
        .arg(AppInfo::kVersionCode)
        .arg(OrvEngine::verCode())
        .arg(OrvEngine::verName(), buildStamp());
}

QByteArray line(const char* tag, const QString& value)
{
    return QByteArray(tag) + value.toUtf8() + "\r\n";
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int* y, unsigned* m, unsigned* d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = int(std::int64_t(yoe) + era * 400 + (*m <= 2 ? 1 : 0));
}

void putDigits(char* out, unsigned value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::uint64_t fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    const std::int64_t steps = seconds * 10000000LL + nanoseconds / 100;
    return std::uint64_t(std::int64_t(kFileTimeUnixEpoch) + steps);
}

std::uint64_t currentFileTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return fileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

HistoryScan scanFatalCrashHistory(const QByteArray& data, std::uint64_t now)
{
    HistoryScan scan;
    const std::uint64_t cutOff = now > kFileTimeHour ? now - kFileTimeHour : 0;
    const qsizetype records = data.size() / 8;
    scan.needsRewrite = data.size() % 8 != 0;
    for (qsizetype i = 0; i < records; ++i) {
        std::uint64_t value = 0;
        for (int b = 7; b >= 0; --b)
            value = (value << 8) | std::uint8_t(data[i * 8 + b]);
        if (value != 0 && value >= cutOff && value <= now) {
            scan.kept.append(data.constData() + i * 8, 8);
            ++scan.count;
        } else {
            scan.needsRewrite = true;
        }
    }
    return scan;
}

void formatUtc8Stamp(std::int64_t unixSeconds, char out[15])
{
    const std::int64_t local = unixSeconds + kUtc8Seconds;
    std::int64_t days = local / 86400;
    std::int64_t rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, &y, &m, &d);
    putDigits(out, unsigned(y), 4);
    putDigits(out + 4, m, 2);
    putDigits(out + 6, d, 2);
    putDigits(out + 8, unsigned(rest / 3600), 2);
    putDigits(out + 10, unsigned(rest / 60 % 60), 2);
    putDigits(out + 12, unsigned(rest % 60), 2);
    out[14] = '\0';
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeText(int fd, const char* text)
{
    return writeAll(fd, text, std::strlen(text));
}

bool makeDirs(const char* path)
{
    char partial[CrashMgr::kPathCap];
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof(partial))
        return false;
    for (std::size_t i = 1; i <= length; ++i) {
        if (i == length || path[i] == '/') {
            std::memcpy(partial, path, i);
            partial[i] = '\0';
            if (::mkdir(partial, 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool appendText(char* buffer, std::size_t cap, const char* text)
{
    const std::size_t used = std::strlen(buffer);
    const std::size_t add = std::strlen(text);
    if (used + add + 1 > cap)
        return false;
    std::memcpy(buffer + used, text, add + 1);
    return true;
}

void formatUnsigned(std::uint64_t value, char out[21])
{
    char reversed[21];
    int n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    out[n] = '\0';
}

void formatHex(std::uint64_t value, int minDigits, char out[17])
{
    static const char kDigits[] = "0123456789ABCDEF";
    char reversed[17];
    int n = 0;
    do {
        reversed[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while ((value != 0 || n < minDigits) && n < 16);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    out[n] = '\0';
}

void prepareReport()
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(OrvEngine::getDmpFilesPath()));
    const QByteArray tail = nameTail().toUtf8();
    g_dumpFolder[0] = '\0';
    g_nameTail[0] = '\0';
    g_prepared = appendText(g_dumpFolder, sizeof(g_dumpFolder), folder.constData()) &&
                 appendText(g_nameTail, sizeof(g_nameTail), tail.constData());
    preparedHead() = infoHeadText();
}

bool formatDumpPath(const char* suffix, char* out, std::size_t cap)
{
    if (!g_prepared || cap == 0)
        return false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char stamp[15];
    formatUtc8Stamp(now.tv_sec, stamp);
    out[0] = '\0';
    if (!makeDirs(g_dumpFolder))
        return false;
    return appendText(out, cap, g_dumpFolder) && appendText(out, cap, "/") && appendText(out, cap, stamp) &&
           appendText(out, cap, g_nameTail) && appendText(out, cap, suffix);
}

QByteArray infoHeadText()
{
    QByteArray text;
    text += line("[AppVersion]", QLatin1String(AppInfo::kVersionName));
    text += line("[AppPath]", QCoreApplication::applicationDirPath());
    // The Qt the program runs on, not a fixed number.
    text += line("[QtVersion]", QString::fromLatin1(qVersion()));
    text += line("[sys]", QSysInfo::prettyProductName());
    text += line("[DeviceId]", QString::fromLatin1(QSysInfo::machineUniqueId()));
    text += line("[CPU_ABI]", QSysInfo::currentCpuArchitecture());
    text += "[eng]\r\n";
    text += line("[vc]", QString::number(OrvEngine::verCode()));
    text += line("[vn]", OrvEngine::verName());
    text += line("[build]", OrvEngine::buildTime());
    text += "[runtime]\r\n";
    return text;
}

QByteArray infoTailText()
{
    QByteArray text;
    text += line("[memory]", CrashMgr::memoryText());
    text += line("[screen]", CrashMgr::screenText());
    text += line("[disk]", CrashMgr::diskText());
    text += line("[DeviceInfo]", OrvEngine::getDeviceInfo());
    return text;
}

const QByteArray& preparedInfoHead()
{
    return preparedHead();
}

QString dumpFileName(const QString& utc8Stamp, const QString& suffix)
{
    return utc8Stamp + nameTail() + suffix;
}

bool isReportFileName(const QString& fileName)
{
    static const QRegularExpression kReportName(QStringLiteral("^[0-9]{14}_app.*\\.(dmp|txt)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return kReportName.match(fileName).hasMatch();
}

} // namespace orv::crash

QString CrashMgr::makeDumpPath(const QString& suffix)
{
    const QString folder = OrvEngine::getDmpFilesPath();
    QDir().mkpath(folder);
    char stamp[15];
    orv::crash::formatUtc8Stamp(QDateTime::currentSecsSinceEpoch(), stamp);
    return QDir(folder).absoluteFilePath(orv::crash::dumpFileName(QString::fromLatin1(stamp), suffix));
}

void CrashMgr::writeCrashInfo(const QString& infoPath)
{
    QFile file(infoPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(orv::crash::infoHeadText());
    file.write(orv::crash::infoTailText());
}

QString CrashMgr::memoryText()
{
    orv::platform::MemoryStatus memory;
    orv::platform::machineFacts().globalMemoryStatus(&memory);
    const auto gib = [](quint64 bytes) { return float(bytes) / 1024.0f / 1024.0f / 1024.0f; };
    return QStringLiteral("可用 %1 GB / 共 %2 GB")
        .arg(QString::asprintf("%.2f", double(gib(memory.availPhys))),
             QString::asprintf("%.2f", double(gib(memory.totalPhys))));
}

QString CrashMgr::screenText()
{
    orv::platform::MonitorFacts monitor;
    if (!orv::platform::machineFacts().monitorFacts(&monitor) || monitor.rectWidth <= 0)
        return {};
    const double scale = double(monitor.pixelWidth) / double(monitor.rectWidth);
    return QStringLiteral("逻辑 %1 %2  物理宽度 %3 %4 缩放 %5")
        .arg(monitor.rectWidth)
        .arg(monitor.rectHeight)
        .arg(monitor.pixelWidth)
        .arg(monitor.pixelHeight)
        .arg(QString::number(scale, 'g', 6));
}

QString CrashMgr::diskText()
{
    QString text;
    const double gib = double(1ULL << 30);
    for (const QFileInfo& drive : QDir::drives()) {
        orv::platform::DiskSpace space;
        if (!orv::platform::machineFacts().diskFreeSpace(drive.absoluteFilePath(), &space))
            continue;
        text += QStringLiteral(" %1 %2/%3       ")
                    .arg(drive.absoluteFilePath().remove(QLatin1Char('/')),
                         QString::number(double(space.totalFree) / gib, 'f', 1) + QLatin1Char('G'),
                         QString::number(double(space.total) / gib, 'f', 1) + QLatin1Char('G'));
    }
    return text;
}

void CrashMgr::deleteOldDumps()
{
    const QDir folder(OrvEngine::getDmpFilesPath());
    if (!folder.exists())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (!orv::crash::isReportFileName(file.fileName()))
            continue;
        if (file.lastModified().daysTo(now) > 30)
            QFile::remove(file.absoluteFilePath());
    }
}
