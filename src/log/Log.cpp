#include "log/Log.h"

#include "helper/SettingsHelper.h"
#include "helper/SysInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kUtc8Seconds = 8 * 3600;
constexpr std::size_t kQueueRecords = 8192;
constexpr std::size_t kWorkerThreads = 2;
constexpr int kKeepDays = 30;
const char* const kTimeFormat = "yyyy/MM/dd HH:mm:ss.zzz";

struct LogState {
    std::mutex mutex; // guards the logger references, names and the fatal line
    QString appName;
    QString filePath;
    bool configured = false;
    std::shared_ptr<spdlog::async_logger> asyncLogger;
    std::shared_ptr<spdlog::logger> syncLogger;
    QByteArray lastFatal;
};

LogState& state()
{
    static LogState* const s = new LogState; // outlives static destruction
    return *s;
}

std::atomic<int> g_level{4};

std::shared_ptr<spdlog::async_logger> asyncLogger()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().asyncLogger;
}

std::shared_ptr<spdlog::logger> syncLogger()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().syncLogger;
}

void usePlainPattern(spdlog::logger& logger)
{
    logger.set_formatter(std::make_unique<spdlog::pattern_formatter>(
        "%v", spdlog::pattern_time_type::local, std::string("\r\n")));
    logger.set_level(spdlog::level::trace);
}

std::shared_ptr<spdlog::async_logger> makeAsyncLogger(const QString& path, bool truncate)
{
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(QFile::encodeName(path).toStdString(), truncate);
    auto logger = std::make_shared<spdlog::async_logger>("file_logger", std::move(sink), spdlog::thread_pool(),
                                                         spdlog::async_overflow_policy::overrun_oldest);
    usePlainPattern(*logger);
    // Every record reaches the disk, so the file is current when the process dies.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

long nativeThreadId()
{
    thread_local const long id = static_cast<long>(::syscall(SYS_gettid));
    return id;
}

const char* typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    case QtInfoMsg:
        return "Info";
    }
    return "";
}

bool isNoise(const QString& text)
{
    if (text == QLatin1String("Could not get the INetworkConnection instance for the adapter GUID."))
        return true;
    static const char* const kNoise[] = {"QML FluImage: Error transferring", "Binding loop detected",
                                         "QML QQuickImage: Error decoding", "QNetworkReplyImpl::_q_startOperation"};
    for (const char* part : kNoise) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

QString logFolder()
{
    return SettingsHelper::instance()->rootDir() + QStringLiteral("/log");
}

void writeHeader(const QString& programPath)
{
    const QString rule(51, QLatin1Char('='));
    const QDateTime local = QDateTime::currentDateTime();
    QMessageLogger logger(__FILE__, __LINE__, nullptr);
    logger.info().noquote() << rule;
    logger.info() << "[AppName]" << Log::appName();
    logger.info() << "[AppVersion]" << "3.4.6";
    logger.info() << "[AppVersionCode]" << 462;
    logger.info() << "[AppPath]" << programPath;
    logger.info() << "[QtVersion]" << qVersion();
    logger.info() << "[LogTimeZone] UTC+08:00";
    logger.info() << "[SystemTimeZone]" << QString::fromUtf8(QTimeZone::systemTimeZoneId())
                  << "offsetSeconds=" << local.offsetFromUtc() << "localTime="
                  << local.toString(Qt::ISODateWithMs);
    logger.info() << "[ProcessId]" << QString::number(QCoreApplication::applicationPid());
    logger.info() << "[DeviceInfo]";
    logger.info() << "  [DeviceId]" << QString::fromUtf8(QSysInfo::machineUniqueId());
    logger.info() << "  [Manufacturer]" << Log::windowsVersionText();
    logger.info() << "  [CPU_ABI]" << QSysInfo::currentCpuArchitecture();
    logger.info() << "[LOG_LEVEL]" << Log::level();
    logger.info() << "[LOG_PATH]" << Log::filePath();
    logger.info().noquote() << rule;
}

} // namespace

QDateTime Log::currentTime()
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(kUtc8Seconds);
}

QString Log::appName()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().appName;
}

QString Log::filePath()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().filePath;
}

int Log::level()
{
    return g_level.load();
}

int Log::messageRank(QtMsgType type)
{
    // A fixed table, never written after start: safe to read from any thread.
    switch (type) {
    case QtFatalMsg:
        return 0;
    case QtCriticalMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtInfoMsg:
        return 3;
    case QtDebugMsg:
        return 4;
    }
    return 0;
}

QString Log::windowsVersionText()
{
    const QString text = QSysInfo::prettyProductName();
    const int build = SysInfo::currentBuildNumber();
    if (build <= 0)
        return text;
    if (build < 9200)
        return QStringLiteral("Windows 7 build %1").arg(build);
    if (build < 10240)
        return QStringLiteral("Windows 8 build %1").arg(build);
    if (build < 22000)
        return QStringLiteral("Windows 10 build %1").arg(build);
    return QStringLiteral("Windows 11 build %1").arg(build);
}

QString Log::makeFilePath()
{
    const QString name = QStringLiteral("%1_%2.log").arg(appName(), currentTime().toString(QStringLiteral("yyyyMMdd")));
    const QString folder = logFolder();
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

void Log::removeOldFiles()
{
    const QDir dir(logFolder());
    if (!dir.exists())
        return;
    // Only files named as this log names them: "<name>_<yyyyMMdd>.log".
    static const QRegularExpression kOwnName(QStringLiteral("^.+_\\d{8}\\.log$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QDate today = QDate::currentDate();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (file.suffix().toLower() != QLatin1String("log") || !kOwnName.match(file.fileName()).hasMatch())
            continue;
        if (file.lastModified().date().daysTo(today) > kKeepDays)
            QFile::remove(file.absoluteFilePath());
    }
}

void Log::setup(int argc, char* argv[], const QString& name, int level)
{
    if (name.isEmpty())
        return;
    removeOldFiles();
    g_level.store(level);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().configured)
            return;
        state().configured = true;
        state().appName = name;
    }
    const QString programPath = argc > 0 && argv && argv[0] ? QString::fromUtf8(argv[0]) : QString();
    const QString path = makeFilePath();

    spdlog::init_thread_pool(kQueueRecords, kWorkerThreads);
    std::shared_ptr<spdlog::async_logger> async;
    std::shared_ptr<spdlog::logger> sync;
    try {
        async = makeAsyncLogger(path, false);
        auto sinkB = std::make_shared<spdlog::sinks::basic_file_sink_mt>(QFile::encodeName(path).toStdString(), false);
        sync = std::make_shared<spdlog::logger>("sync_file_logger", std::move(sinkB));
        usePlainPattern(*sync);
    } catch (const spdlog::spdlog_ex& e) {
        qWarning() << "[Log] cannot open the log file" << path << e.what();
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().filePath = path;
        state().asyncLogger = async;
        state().syncLogger = sync;
    }
    // Without a file the messages keep going to Qt's default output.
    if (!async)
        return;
    qInstallMessageHandler(&Log::messageHandler);
    writeHeader(programPath);
}

QByteArray Log::formatRecord(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QString source;
    if (context.file && *context.file) {
        QString file = QString::fromUtf8(context.file);
        file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        file = file.mid(file.lastIndexOf(QLatin1Char('\\')) + 1);
        source = QStringLiteral("[%1:%2]").arg(file).arg(context.line);
    }
    const QString line = QStringLiteral("%1[%2]%3[%4]:%5")
                             .arg(currentTime().toString(QLatin1String(kTimeFormat)),
                                  QLatin1String(typeName(type)), source, QString::number(nativeThreadId()), text);
    return line.toUtf8();
}

void Log::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (isNoise(text))
        return;
    if (messageRank(type) > g_level.load())
        return;
    if (text.isEmpty())
        return;
    const QByteArray line = formatRecord(type, context, text);
    const spdlog::string_view_t view(line.constData(), std::size_t(line.size()));
    if (type == QtFatalMsg) {
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            state().lastFatal = line;
        }
        writeSync(line);
        // The crash handlers take over from the abort signal; the line is on
        // disk already.
        std::abort();
    }
    const auto logger = asyncLogger();
    if (!logger)
        return;
    switch (type) {
    case QtDebugMsg:
        logger->debug(view);
        break;
    case QtInfoMsg:
        logger->info(view);
        break;
    case QtWarningMsg:
        logger->warn(view);
        break;
    case QtCriticalMsg:
        logger->critical(view);
        break;
    default:
        break;
    }
}

void Log::writeSync(const QByteArray& text)
{
    const auto logger = syncLogger();
    if (!logger)
        return;
    logger->info(spdlog::string_view_t(text.constData(), std::size_t(text.size())));
    logger->flush();
}

void Log::writeRawLine(const QByteArray& text)
{
    if (!syncLogger())
        return;
    writeSync(currentTime().toString(QLatin1String(kTimeFormat)).toUtf8() + ' ' + text);
}

QByteArray Log::lastFatalMessage()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lastFatal;
}

void Log::clearContent()
{
    std::shared_ptr<spdlog::async_logger> old;
    QString path;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        old = std::move(state().asyncLogger);
        path = state().filePath;
    }
    if (!old || path.isEmpty())
        return;
    old->flush();
    // Records still queued for the old file must land before it is emptied;
    // each holds the logger until it is written.
    const std::weak_ptr<spdlog::async_logger> draining = old;
    old.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!draining.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::shared_ptr<spdlog::async_logger> fresh;
    try {
        fresh = makeAsyncLogger(path, true);
    } catch (const spdlog::spdlog_ex& e) {
        qWarning() << "[Log] cannot reopen the log file" << path << e.what();
        return;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().asyncLogger = std::move(fresh);
}

void Log::shutdown()
{
    qInstallMessageHandler(nullptr);
    std::shared_ptr<spdlog::async_logger> async;
    std::shared_ptr<spdlog::logger> sync;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        async = std::move(state().asyncLogger);
        sync = std::move(state().syncLogger);
    }
    spdlog::shutdown();
    if (sync)
        sync->flush();
}
