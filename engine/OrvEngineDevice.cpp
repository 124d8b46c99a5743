// Device, OpenGL and runtime information of the static API.
#include "OrvEngine.h"

#include "EngineInfo.h"
#include "EngineLogging.h"
#include "GLCapabilities.h"
#include "common/GpuHelper.h"
#include "platform/machine_facts.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <charconv>

namespace {

using orv::platform::machineFacts;

QMutex g_infoMutex;
QString g_openDraftLine;
orv::platform::SystemTimes g_cpuSample;
std::atomic<int> g_glMajor{0};
std::atomic<int> g_glMinor{0};

// Shortest text that reads back as the same float.
QString shortestFloat(float value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString windowsLine()
{
    const int build = machineFacts().windowsBuildNumber();
    if (build <= 0)
        return QSysInfo::prettyProductName() + QLatin1Char('\n');
    const char* name = build <= 9199 ? "7" : build <= 10239 ? "8" : build > 21999 ? "11" : "10";
    return QStringLiteral("Windows %1 build %2\n").arg(QLatin1String(name)).arg(build);
}

QString memoryLine()
{
    orv::platform::MemoryStatus mem;
    machineFacts().globalMemoryStatus(&mem);
    auto gib = [](quint64 bytes) { return float(bytes) * (1.0f / 1024) * (1.0f / 1024) * (1.0f / 1024); };
    return QString::asprintf("内存 %.2fG / %.2fG\n", double(gib(mem.availPhys)), double(gib(mem.totalPhys)));
}

QString monitorLines()
{
    orv::platform::MonitorFacts m;
    if (!machineFacts().monitorFacts(&m) || m.rectWidth <= 0)
        return {};
    return QStringLiteral("屏幕逻辑尺寸 %1 %2  物理尺寸 %3 %4  %5\n系统缩放 %6% \n")
        .arg(m.rectWidth).arg(m.rectHeight).arg(m.pixelWidth).arg(m.pixelHeight)
        .arg(shortestFloat(float(m.pixelWidth) / float(m.rectWidth)))
        .arg(shortestFloat(float(m.systemDpi) / 96.0f * 100.0f));
}

QString screenLines()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return {};
    const QScreen* primary = QGuiApplication::primaryScreen();
    QString r;
    r += QStringLiteral("物理DPI: %1  逻辑DPI: %2\n")
             .arg(fixed(primary->physicalDotsPerInch(), 1), fixed(primary->logicalDotsPerInch(), 1));
    r += QStringLiteral("设备像素比: %1  传统缩放: %2%\n")
             .arg(QString::number(primary->devicePixelRatio(), 'g', QLocale::FloatingPointShortest),
                  fixed(primary->logicalDotsPerInch() / 96.0 * 100.0, 0));
    r += QStringLiteral("逻辑分辨率: %1x%2  物理尺寸: %3x%4 mm\n")
             .arg(primary->geometry().width()).arg(primary->geometry().height())
             .arg(fixed(primary->physicalSize().width(), 1), fixed(primary->physicalSize().height(), 1));
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() >= 2) {
        r += QStringLiteral("共检测到 %1 个显示器:\n").arg(screens.size());
        for (int i = 0; i < screens.size(); ++i) {
            const QScreen* s = screens[i];
            r += QStringLiteral("  屏幕%1: %2x%3, 缩放: %4, DPI: %5\n")
                     .arg(i + 1).arg(s->size().width()).arg(s->size().height())
                     .arg(QString::number(s->devicePixelRatio(), 'g', QLocale::FloatingPointShortest),
                          fixed(s->logicalDotsPerInch(), 1));
        }
    }
    return r;
}

QString diskLines()
{
    QString r;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString path = drive.absoluteFilePath();
        QString name = path;
        name.remove(QLatin1Char('/'));
        if (name.isEmpty())
            name = path;
        orv::platform::DiskSpace space;
        if (!machineFacts().diskFreeSpace(path, &space))
            continue;
        const double gib = 1024.0 * 1024.0 * 1024.0;
        r += QStringLiteral("硬盘 %1 %2G / %3G\n").arg(name, fixed(space.totalFree / gib, 1), fixed(space.total / gib, 1));
    }
    return r;
}

QJsonObject memoryJson()
{
    orv::platform::MemoryStatus mem;
    if (!machineFacts().globalMemoryStatus(&mem))
        mem = {};
    const quint64 used = mem.availPhys > mem.totalPhys ? 0 : mem.totalPhys - mem.availPhys;
    return {{QStringLiteral("usedBytes"), double(used)}, {QStringLiteral("totalBytes"), double(mem.totalPhys)}};
}

QJsonObject diskJson()
{
    const QStorageInfo volume(QDir::rootPath());
    const bool usable = volume.isValid() && volume.isReady();
    const qint64 total = usable ? volume.bytesTotal() : 0;
    const qint64 avail = usable ? volume.bytesAvailable() : 0;
    QString path = volume.rootPath();
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return {{QStringLiteral("path"), path},
            {QStringLiteral("usedBytes"), double(std::max<qint64>(0, total - avail))},
            {QStringLiteral("totalBytes"), double(total)}};
}

double cpuUsagePercent()
{
    orv::platform::SystemTimes now;
    if (!machineFacts().systemTimes(&now))
        return 0;
    QMutexLocker lock(&g_infoMutex);
    const orv::platform::SystemTimes prev = g_cpuSample;
    g_cpuSample = now;
    if (prev.kernel - prev.idle == 0 && prev.user == 0)
        return 0;
    const double total = double(now.kernel + now.user) - double(prev.kernel + prev.user);
    if (total == 0)
        return 0;
    return std::clamp((1.0 - (double(now.idle) - double(prev.idle)) / total) * 100.0, 0.0, 100.0);
}

int reportFlag(const QString& report, const QString& key)
{
    const QRegularExpression re(QStringLiteral("opengl %1 ([01])").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch m = re.match(report);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QJsonObject openGLJson()
{
    const GLCapabilities& c = glCapabilities();
    return {{QStringLiteral("major"), c.major},
            {QStringLiteral("minor"), c.minor},
            {QStringLiteral("loadStore"), int(c.loadStore)},
            {QStringLiteral("extFetch"), int(c.extFetch)},
            {QStringLiteral("armFetch"), int(c.armFetch)},
            {QStringLiteral("arbLock"), int(c.arbLock)},
            {QStringLiteral("nvLock"), int(c.nvLock)},
            {QStringLiteral("supportMemoryBarrier"), reportFlag(c.deviceReport, QStringLiteral("supportMemoryBarrier"))},
            {QStringLiteral("supportMemoryBarrierByRegion"),
             reportFlag(c.deviceReport, QStringLiteral("supportMemoryBarrierByRegion"))}};
}

} // namespace

namespace orv::info {

void setOpenDraftId(const QString& draftId)
{
    QMutexLocker lock(&g_infoMutex);
    g_openDraftLine = draftId.isEmpty() ? QString() : QStringLiteral("draft: ") + draftId;
}

QString openDraftLine()
{
    QMutexLocker lock(&g_infoMutex);
    return g_openDraftLine;
}

GLVersion startupGLVersion()
{
    return {g_glMajor.load(), g_glMinor.load()};
}

bool acceptOpenGLDevice(const QString& renderer, const QString& vendor, int major, int minor)
{
    const Qt::CaseSensitivity ci = Qt::CaseInsensitive;
    if (renderer.contains(QLatin1String("Glenfly Arise1020"), ci)) {
        qCWarning(lcOrvEngine).noquote()
            << "checkOpenGLSupport: blocked Glenfly Arise1020 due to drawing driver crashes, renderer:" << renderer
            << "vendor:" << vendor;
        return false;
    }
    const QString combined = renderer + QLatin1Char(' ') + vendor;
    const bool zhaoxin = combined.contains(QLatin1String("ZX C"), ci) || vendor.contains(QLatin1String("Zhaoxin"), ci);
    const bool mooreThreads = combined.contains(QLatin1String("Moore Threads"), ci);
    return major * 10 + minor > 40 || !(zhaoxin || mooreThreads);
}

QString buildGLDictionaryText()
{
    const GLCapabilities& c = glCapabilities();
    orv::platform::MemoryStatus mem;
    machineFacts().globalMemoryStatus(&mem);
    const qint64 glMem = c.DEDICATED_VIDMEM_NVX > 0
        ? c.DEDICATED_VIDMEM_NVX
        : qint64(GpuHelper::maxDedicatedVideoMemory() >> 10);
    const QJsonObject o{
        {QStringLiteral("glRender"), c.renderer},
        {QStringLiteral("glMajor"), c.major},
        {QStringLiteral("glMinor"), c.minor},
        {QStringLiteral("glExtFetch"), c.extFetch},
        {QStringLiteral("glArmFetch"), c.armFetch},
        {QStringLiteral("glLoadStore"), c.loadStore},
        {QStringLiteral("glArbLock"), c.arbLock},
        {QStringLiteral("glNvLock"), c.nvLock},
        {QStringLiteral("glUseLock"), c.loadStore && (c.arbLock || c.nvLock) && 10 * c.major + c.minor >= 46},
        {QStringLiteral("glMB"), c.supportMemoryBarrier},
        {QStringLiteral("glMBBR"), c.supportMemoryBarrierByRegion},
        {QStringLiteral("glFinish"), c.drawCallUseGlFinish},
        {QStringLiteral("glMem"), glMem},
        {QStringLiteral("totalMem"), qint64(mem.totalPhys >> 20)},
        {QStringLiteral("availMem"), qint64(mem.availPhys >> 20)},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

} // namespace orv::info

bool OrvEngine::checkOpenGLSupport()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.setFormat(surface.requestedFormat());
    if (!context.create() || !context.makeCurrent(&surface))
        return false;
    QOpenGLFunctions* f = context.functions();
    auto text = [f](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(f->glGetString(name));
        return s ? QString::fromLatin1(s) : QString();
    };
    const QString renderer = text(GL_RENDERER);
    const QString vendor = text(GL_VENDOR);
    const QSurfaceFormat format = context.format();
    g_glMajor = format.majorVersion();
    g_glMinor = format.minorVersion();
    const bool accepted = orv::info::acceptOpenGLDevice(renderer, vendor, format.majorVersion(), format.minorVersion());
    context.doneCurrent();
    return accepted;
}

QString OrvEngine::getBaseDeviceInfo()
{
    QString r = QStringLiteral("APP %1(%2) engine build %3\n").arg(getAppVerName()).arg(getAppVerCode()).arg(buildTime());
    r += windowsLine();
    r += QStringLiteral("CPU_ABI%1  logic-core%2  %3\n")
             .arg(QSysInfo::currentCpuArchitecture()).arg(QThread::idealThreadCount())
             .arg(machineFacts().processorName().trimmed());
    r += memoryLine();
    r += monitorLines();
    r += screenLines();
    r += diskLines();
    return r;
}

QString OrvEngine::getDeviceInfo()
{
    return getBaseDeviceInfo() + glCapabilities().deviceReport + orv::info::openDraftLine();
}

QString OrvEngine::getRuntimeSystemInfo()
{
    const QJsonObject o{
        {QStringLiteral("memory"), memoryJson()},
        {QStringLiteral("disk"), diskJson()},
        {QStringLiteral("cpuUsagePercent"), cpuUsagePercent()},
        {QStringLiteral("openGL"), openGLJson()},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool OrvEngine::getMemAvailPhys(quint64* total, quint64* avail)
{
    orv::platform::MemoryStatus mem;
    if (!machineFacts().globalMemoryStatus(&mem))
        return false;
    if (total)
        *total = mem.totalPhys;
    if (avail)
        *avail = mem.availPhys;
    return true;
}

void OrvEngine::printMemLog()
{
    orv::platform::MemoryStatus mem;
    if (!machineFacts().globalMemoryStatus(&mem))
        return;
    qCInfo(lcOrvEngine).noquote() << "总物理内存:" << (mem.totalPhys >> 20) << "MB";
    qCInfo(lcOrvEngine).noquote() << "可用物理内存:" << (mem.availPhys >> 20) << "MB";
}
