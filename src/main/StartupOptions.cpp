#include "main/StartupOptions.h"

#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace orv::app {

StartMode chooseStartMode(const QStringList& arguments)
{
    if (arguments.size() >= 2 && arguments.at(1).contains(QLatin1String(kCrashedMark)))
        return StartMode::CrashPrompt;
    return StartMode::Normal;
}

StartTool chooseStartTool(const QStringList& arguments)
{
    if (arguments.contains(QLatin1String(kBenchmarkSwitch)))
        return StartTool::BrushSettingsBenchmark;
    if (arguments.contains(QLatin1String(kSelfTestSwitch)))
        return StartTool::QmlLoadSelfTest;
    return StartTool::Launcher;
}

bool startMovesData(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return false;
    const QString& first = arguments.at(1);
    return first.startsWith(QLatin1String(kNewFolderArgument)) || first == QLatin1String(kFixDataArgument);
}

std::optional<QStringList> restartArguments(int exitCode, const QUrl& newFolder)
{
    switch (exitCode) {
    case kExitRestartNewFolder:
        return QStringList{QLatin1String(kNewFolderArgument) + newFolder.toLocalFile()};
    case kExitRestartFixData:
        return QStringList{QLatin1String(kFixDataArgument)};
    case kExitRestart:
        return QStringList{};
    default:
        return std::nullopt;
    }
}

EnvironmentTable earlyEnvironment()
{
    return {
        {"QT_ENABLE_ACCESSIBILITY", "0"},
        {"QSG_NO_VSYNC", "1"},
        {"QV4_JIT_CALL_THRESHOLD", "0"},
        {"QML_DISABLE_DISK_CACHE", "1"},
        {"QT_QUICK_FLICKABLE_WHEEL_DECELERATION", "10000"},
        {"QT_IMAGEIO_MAXALLOC", "0"},
        {"QT_MAX_IMAGE_SIZE", ""},
    };
}

EnvironmentTable displayEnvironment(const QString& fontDpi)
{
    EnvironmentTable table{{"QT_FONT_DPI", fontDpi.toUtf8()}};
#ifdef Q_OS_WIN
    table.append(qMakePair(QByteArray("QT_QPA_PLATFORM"), QByteArray("windows:darkmode=2")));
#endif
    table.append(qMakePair(QByteArray("QT_QUICK_CONTROLS_STYLE"), QByteArray("Basic")));
    return table;
}

void applyEnvironment(const EnvironmentTable& table)
{
    for (const auto& [name, value] : table)
        qputenv(name.constData(), value);
}

bool wantsOpenSsl(bool forceOpenSsl, const QStringList& availableBackends)
{
    return forceOpenSsl && availableBackends.contains(QStringLiteral("openssl"));
}

bool heicSupported(const QList<QByteArray>& formats)
{
    return formats.contains(QByteArrayLiteral("heic")) && formats.contains(QByteArrayLiteral("heif"));
}

QString translationFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("/i18n");
}

QString loadTranslation(QTranslator& translator, const QStringList& uiLanguages, const QString& folder,
                        bool* screensOwn)
{
    if (screensOwn)
        *screensOwn = false;
    for (const QString& tag : uiLanguages) {
        const QString name = QStringLiteral("orvina_") + QLocale(tag).name();
        if (translator.load(name, folder))
            return translator.filePath();
    }
    if (!translator.load(QStringLiteral("orvina_en"), folder))
        return {};
    if (screensOwn)
        *screensOwn = true;
    return translator.filePath();
}

QString webViewLibraryPath(const QString& programFolder)
{
#if defined(Q_OS_WIN)
    return programFolder + QStringLiteral("/orvwebview.dll");
#elif defined(Q_OS_MACOS)
    return programFolder + QStringLiteral("/liborvwebview.dylib");
#else
    return programFolder + QStringLiteral("/liborvwebview.so");
#endif
}

} // namespace orv::app
