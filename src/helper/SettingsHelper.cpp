#include "helper/SettingsHelper.h"

#include "helper/DataFolder.h"
#include "helper/FileModes.h"
#include "helper/SecretStore.h"
#include "helper/SettingsKeys.h"
#include "helper/SysInfo.h"

#include "OrvEngine.h"
#include "platform/aes_cipher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kProductName = QStringLiteral("orvina");
const QString kAppVersion = QStringLiteral("3.4.6");

QSet<QString> bootstrapKeys()
{
    return {QStringLiteral("rootDir")};
}

QSet<QString> mainKeys()
{
    return {QStringLiteral("logLevel"), QStringLiteral("fontDPI"), QStringLiteral("forceOpenSsl"),
            QStringLiteral("framelessMode"), QStringLiteral("glInfoForDictionary"),
            QStringLiteral("ignoredUpdateVersion"), QStringLiteral("mainWindowX"),
            QStringLiteral("mainWindowY"), QStringLiteral("mainWindowWidth"),
            QStringLiteral("mainWindowHeight"), QStringLiteral("screenData"),
            QStringLiteral("shownPopupIds"), QStringLiteral("canvastemplate"),
            QStringLiteral("cloudImageDownloadPath"), QStringLiteral("tabletInput/api"),
            QStringLiteral("user"), QStringLiteral("application")};
}

// A legacy INI is only taken over when it is recognisably one of ours: it
// reads cleanly and holds nothing but keys of this store. A program whose
// file happens to share the name keeps it.
bool isOwnIniFile(const QString& path, const QSet<QString>& ownKeys)
{
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    const QStringList keys = ini.allKeys();
    if (keys.isEmpty())
        return false;
    for (const QString& key : keys) {
        if (!ownKeys.contains(key))
            return false;
    }
    return true;
}

// Picks the INI file between the legacy name (after the program file) and
// the product name, moving an own legacy file to the product name.
QString chooseIniFile(const QString& legacy, const QString& product, const QSet<QString>& ownKeys)
{
    if (legacy.isEmpty() || legacy.compare(product, Qt::CaseInsensitive) == 0
        || !QFileInfo::exists(legacy))
        return product;
    if (!isOwnIniFile(legacy, ownKeys)) {
        qWarning() << "[Settings] left alone, not a settings file of ours:" << legacy;
        return product;
    }
    if (QFileInfo::exists(product) && !QFile::remove(product))
        return legacy;
    if (QFile::copy(legacy, product) && QFile::remove(legacy))
        return product;
    return legacy;
}

// No display can be asked before the application object exists here; the
// interface then follows the system's own scale.
int primaryDisplayPixelHeight()
{
    return -1;
}

QString fontDpiFor(int screenHeight)
{
    if (screenHeight <= 0)
        return QStringLiteral("0");
    const double target = screenHeight * 96.0 / 1080.0;
    QString result;
    if (target < 84.0) {
        result = QStringLiteral("0");
    } else {
        const long t = std::lround(target);
        static const int kSteps[] = {96, 120, 144, 168, 192};
        int best = kSteps[0];
        for (int step : kSteps) {
            if (std::labs(step - t) < std::labs(best - t))
                best = step;
        }
        result = QString::number(best);
    }
    qDebug() << "【FontDPI】screenHeight:" << screenHeight << "→ targetDPI:" << target
             << "→ final:" << result;
    return result;
}

QString readWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

void writeWholeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    f.write(text.toUtf8());
}

// The cipher of records saved by earlier versions, read once to move them
// into the secret store.
orv::platform::AesCipher legacyUserCipher()
{
    return orv::platform::AesCipher(SettingsKeys::userRecordKey(), SettingsKeys::userRecordIv());
}

const QString kUserSecret = QStringLiteral("user");

} // namespace

SettingsHelper* SettingsHelper::instance()
{
    static SettingsHelper* const helper = new SettingsHelper();
    return helper;
}

SettingsHelper::SettingsHelper() : SettingsHelper(primaryDisplayPixelHeight()) {}

SettingsHelper::SettingsHelper(int primaryScreenHeight) : m_primaryScreenHeight(primaryScreenHeight) {}

SettingsHelper::~SettingsHelper() = default;

SecretStore* SettingsHelper::secrets() const
{
    // Before init there is no settings folder, so nothing may be sealed.
    if (!m_secrets || m_secretsDir != configDir()) {
        m_secretsDir = configDir();
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        m_secrets = std::make_unique<SecretStore>(kProductName, home + QStringLiteral("/.") + kProductName
                                                                     + QStringLiteral(".key"),
                                                  m_secretsDir.isEmpty()
                                                      ? QString()
                                                      : m_secretsDir + QStringLiteral("/secrets.ini"));
    }
    return m_secrets.get();
}

void SettingsHelper::restrictStoredFiles() const
{
    // Files of earlier versions were made readable by everyone.
    using orv::app::makeOwnerOnly;
    makeOwnerOnly(bootstrapFilePath());
    const QString dir = configDir();
    if (dir.isEmpty())
        return;
    makeOwnerOnly(dir);
    makeOwnerOnly(settingsFilePath());
    for (const char* name : {"application.data", "CrashFile.data", "CrashConsent.data", "LogConsent.data",
                             "secrets.ini"})
        makeOwnerOnly(dir + QLatin1Char('/') + QLatin1String(name));
}

void SettingsHelper::init(int argc, char* argv[])
{
    const QString program = argc > 0 && argv && argv[0] ? QString::fromUtf8(argv[0]) : QString();
    const QString baseName = QFileInfo(program).completeBaseName();
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);

    const QString bootstrapLegacy =
        baseName.isEmpty() ? QString() : home + QStringLiteral("/.") + baseName + QStringLiteral(".ini");
    const QString bootstrapProduct = home + QStringLiteral("/.") + kProductName + QStringLiteral(".ini");
    const QString bootstrapFile = chooseIniFile(bootstrapLegacy, bootstrapProduct, bootstrapKeys());
    qDebug() << "[Settings] bootstrap file:" << bootstrapFile;
    m_bootstrapSettings = std::make_unique<QSettings>(bootstrapFile, QSettings::IniFormat);

    const QString defaultRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QString root;
    if (QFileInfo::exists(bootstrapFile))
        root = m_bootstrapSettings->value(QStringLiteral("rootDir")).toString();
    // "OrvnaPro" marks a root of an old misspelt build, which is not used.
    if (root.isEmpty() || root.contains(QLatin1String("OrvnaPro"))) {
        saveRootDir(defaultRoot);
        root = defaultRoot;
    }
    m_rootDir = root;
    emit rootDirChanged();

    OrvEngine::setWorkRootPath(m_rootDir);
    // A move in the last run left its old folders for this start to remove.
    orv::app::removeFoldersLeftByMove(m_rootDir);

    const QString config = m_rootDir + QStringLiteral("/config/");
    const QString mainLegacy = baseName.isEmpty() ? QString() : config + baseName + QStringLiteral(".ini");
    const QString mainProduct = config + kProductName + QStringLiteral(".ini");
    const QString mainFile = chooseIniFile(mainLegacy, mainProduct, mainKeys());
    const bool fresh = !QFileInfo::exists(mainFile);
    m_settings = std::make_unique<QSettings>(mainFile, QSettings::IniFormat);
    if (fresh)
        write(QStringLiteral("logLevel"), QStringLiteral("3"));
    restrictStoredFiles();
}

void SettingsHelper::setRootDir(const QString& dir)
{
    if (dir == m_rootDir)
        return;
    m_rootDir = dir;
    emit rootDirChanged();
}

void SettingsHelper::setTransferFolderProgress(int percent)
{
    if (percent == m_transferFolderProgress)
        return;
    m_transferFolderProgress = percent;
    emit transferFolderProgressChanged();
}

QString SettingsHelper::bootstrapFilePath() const
{
    return m_bootstrapSettings ? m_bootstrapSettings->fileName() : QString();
}

QString SettingsHelper::settingsFilePath() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QString SettingsHelper::configDir() const
{
    if (!m_settings)
        return {};
    return QFileInfo(m_settings->fileName()).absolutePath();
}

QString SettingsHelper::readText(const QString& key, const QString& fallback) const
{
    if (!m_settings)
        return fallback;
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    return v.toString();
}

int SettingsHelper::readInt(const QString& key, int fallback) const
{
    if (!m_settings)
        return fallback;
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

void SettingsHelper::write(const QString& key, const QVariant& value)
{
    if (!m_settings) {
        qWarning() << "[Settings] not initialised, dropped key" << key;
        return;
    }
    m_settings->setValue(key, value);
}

QString SettingsHelper::getRootDir() const
{
    if (!m_bootstrapSettings)
        return {};
    return m_bootstrapSettings->value(QStringLiteral("rootDir")).toString();
}

void SettingsHelper::saveRootDir(const QString& val)
{
    if (!m_bootstrapSettings)
        return;
    m_bootstrapSettings->setValue(QStringLiteral("rootDir"), val);
    m_bootstrapSettings->sync();
}

int SettingsHelper::getLogLevel() const { return readInt(QStringLiteral("logLevel"), 3); }
void SettingsHelper::saveLogLevel(int level) { write(QStringLiteral("logLevel"), QString::number(level)); }

QString SettingsHelper::getFontDPI() const
{
    const QString stored = readText(QStringLiteral("fontDPI"), QStringLiteral("-1"));
    if (stored != QLatin1String("-1"))
        return stored;
    return fontDpiFor(m_primaryScreenHeight);
}

void SettingsHelper::saveFontDPI(const QString& val) { write(QStringLiteral("fontDPI"), val); }

int SettingsHelper::getForceOpenSsl() const { return readInt(QStringLiteral("forceOpenSsl"), 1); }
void SettingsHelper::saveForceOpenSsl(int enabled)
{
    write(QStringLiteral("forceOpenSsl"), QString::number(enabled));
}

int SettingsHelper::getFramelessMode() const { return readInt(QStringLiteral("framelessMode"), 0); }
void SettingsHelper::saveFramelessMode(int level)
{
    write(QStringLiteral("framelessMode"), QString::number(level));
}

QString SettingsHelper::getGLInfoForDictionary() const { return readText(QStringLiteral("glInfoForDictionary")); }
void SettingsHelper::saveGLInfoForDictionary(const QString& val) { write(QStringLiteral("glInfoForDictionary"), val); }

QString SettingsHelper::getIgnoredUpdateVersion() const { return readText(QStringLiteral("ignoredUpdateVersion")); }
void SettingsHelper::saveIgnoredUpdateVersion(const QString& version)
{
    write(QStringLiteral("ignoredUpdateVersion"), version);
}

int SettingsHelper::getMainWindowX() const { return readInt(QStringLiteral("mainWindowX"), -1); }
int SettingsHelper::getMainWindowY() const { return readInt(QStringLiteral("mainWindowY"), -1); }
int SettingsHelper::getMainWindowWidth() const { return readInt(QStringLiteral("mainWindowWidth"), -1); }
int SettingsHelper::getMainWindowHeight() const { return readInt(QStringLiteral("mainWindowHeight"), -1); }

void SettingsHelper::saveMainWindowPosition(int x, int y, int width, int height)
{
    write(QStringLiteral("mainWindowX"), x);
    write(QStringLiteral("mainWindowY"), y);
    write(QStringLiteral("mainWindowWidth"), width);
    write(QStringLiteral("mainWindowHeight"), height);
}

QString SettingsHelper::getScreenData() const { return readText(QStringLiteral("screenData")); }
void SettingsHelper::saveScreenData(const QString& val) { write(QStringLiteral("screenData"), val); }

QString SettingsHelper::getShownPopupIds() const { return readText(QStringLiteral("shownPopupIds")); }
void SettingsHelper::saveShownPopupIds(const QString& val) { write(QStringLiteral("shownPopupIds"), val); }

QString SettingsHelper::getCanvasTemplate() const { return readText(QStringLiteral("canvastemplate")); }
void SettingsHelper::saveCanvasTemplate(const QString& val) { write(QStringLiteral("canvastemplate"), val); }

QString SettingsHelper::readOrigin(const QString& key) const
{
    QString url = readText(key).trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString SettingsHelper::getApiBaseUrl() const { return readOrigin(QStringLiteral("apiBaseUrl")); }

QString SettingsHelper::getH5BaseUrl() const { return readOrigin(QStringLiteral("h5BaseUrl")); }

QString SettingsHelper::getOssEndpoint() const { return readOrigin(QStringLiteral("ossEndpoint")); }

QString SettingsHelper::getCloudImageDownloadPath() const
{
    return readText(QStringLiteral("cloudImageDownloadPath"));
}

void SettingsHelper::saveCloudImageDownloadPath(const QString& val)
{
    write(QStringLiteral("cloudImageDownloadPath"), val);
}

SettingsHelper::TransferLimits SettingsHelper::getTransferLimits() const
{
    if (m_transferLimits)
        return *m_transferLimits;
    const TransferLimits defaults;
    TransferLimits limits;
    // A value below the floor would switch the bound off, or stall every
    // transfer: it falls back to the default.
    auto bounded = [this](const char* key, int fallback, int least) {
        const int value = readInt(QLatin1String(key), fallback);
        return value >= least ? value : fallback;
    };
    limits.requestDeadlineMs = bounded("network/requestDeadlineMs", defaults.requestDeadlineMs, 1000);
    limits.minBytesPerSecond = bounded("network/minBytesPerSecond", defaults.minBytesPerSecond, 1);
    limits.speedWindowMs = bounded("network/speedWindowMs", defaults.speedWindowMs, 1000);
    limits.transferDeadlineMs = bounded("network/transferDeadlineMs", defaults.transferDeadlineMs, 1000);
    limits.transferWorkers = qBound(1, bounded("network/transferWorkers", defaults.transferWorkers, 1), 16);
    limits.noAnswerDeadlineMs = bounded("network/noAnswerDeadlineMs", defaults.noAnswerDeadlineMs, 1000);
    return limits;
}

void SettingsHelper::saveTransferLimits(const TransferLimits& limits)
{
    m_transferLimits = std::make_unique<TransferLimits>(limits);
    if (!m_settings)
        return;
    write(QStringLiteral("network/requestDeadlineMs"), limits.requestDeadlineMs);
    write(QStringLiteral("network/minBytesPerSecond"), limits.minBytesPerSecond);
    write(QStringLiteral("network/speedWindowMs"), limits.speedWindowMs);
    write(QStringLiteral("network/transferDeadlineMs"), limits.transferDeadlineMs);
    write(QStringLiteral("network/transferWorkers"), limits.transferWorkers);
    write(QStringLiteral("network/noAnswerDeadlineMs"), limits.noAnswerDeadlineMs);
}

int SettingsHelper::getTabletInputApi() const { return readInt(QStringLiteral("tabletInput/api"), -1); }
void SettingsHelper::saveTabletInputApi(int api) { write(QStringLiteral("tabletInput/api"), api); }

QString SettingsHelper::getUser() const
{
    const QString kept = secrets()->read(kUserSecret);
    const QString legacy = readText(QStringLiteral("user"));
    if (legacy.isEmpty())
        return kept;
    if (!kept.isEmpty()) {
        dropLegacyUser();
        return kept;
    }
    // A record saved by an earlier version: moved into the secret store and
    // removed from the settings file at this first start.
    QByteArray plain;
    if (!legacyUserCipher().decrypt(QByteArray::fromBase64(legacy.toUtf8()), &plain)) {
        // A record that does not decipher is no record: it must not pass as
        // a signed-in user.
        qWarning() << "[Settings] saved user record does not decipher, ignored";
        return {};
    }
    const QString user = QString::fromUtf8(plain);
    if (secrets()->write(kUserSecret, user)) {
        dropLegacyUser();
        qInfo() << "[Settings] the saved user record moved into the secret store";
    } else {
        qWarning() << "[Settings] the saved user record could not be moved into the secret store";
    }
    return user;
}

void SettingsHelper::dropLegacyUser() const
{
    if (!m_settings)
        return;
    m_settings->remove(QStringLiteral("user"));
    m_settings->sync();
}

void SettingsHelper::saveUser(const QString& user)
{
    if (!secrets()->write(kUserSecret, user) && !user.isEmpty())
        qWarning() << "[Settings] the user record could not be kept";
    dropLegacyUser();
}

void SettingsHelper::saveApplicationData()
{
    QJsonObject record;
    record.insert(QStringLiteral("args"), QJsonArray::fromStringList(QCoreApplication::arguments()));
    record.insert(QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch()));
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    write(QStringLiteral("application"), text);
    // Writing the INI out also makes its folder on a fresh data root, so the
    // record beside it can be written.
    if (m_settings)
        m_settings->sync();
    const QString dir = configDir();
    if (!dir.isEmpty())
        writeWholeFile(dir + QStringLiteral("/application.data"), text);
}

QString SettingsHelper::getApplicationData() const
{
    const QString dir = configDir();
    return dir.isEmpty() ? QString() : readWholeFile(dir + QStringLiteral("/application.data"));
}

void SettingsHelper::saveCrashFilePath(const QString& val)
{
    const QString dir = configDir();
    if (!dir.isEmpty())
        writeWholeFile(dir + QStringLiteral("/CrashFile.data"), val);
}

QString SettingsHelper::getCrashFilePath() const
{
    const QString dir = configDir();
    if (dir.isEmpty())
        return {};
    const QString stored = readWholeFile(dir + QStringLiteral("/CrashFile.data"));
    const qsizetype cut = std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    const QString name = stored.mid(cut + 1);
    static const QRegularExpression kVersionMark(QStringLiteral("_(app[^_]+)_"));
    const QRegularExpressionMatch m = kVersionMark.match(name);
    if (!m.hasMatch() || !m.captured(1).contains(kAppVersion))
        return {};
    return stored;
}

void SettingsHelper::saveCrashUploadConsent(const QString& path)
{
    const QString dir = configDir();
    if (!dir.isEmpty())
        writeWholeFile(dir + QStringLiteral("/CrashConsent.data"), path);
}

QString SettingsHelper::crashUploadConsent() const
{
    const QString dir = configDir();
    return dir.isEmpty() ? QString() : readWholeFile(dir + QStringLiteral("/CrashConsent.data"));
}

void SettingsHelper::saveLogUploadConsent(bool agreed)
{
    const QString dir = configDir();
    if (!dir.isEmpty())
        writeWholeFile(dir + QStringLiteral("/LogConsent.data"), agreed ? QStringLiteral("1") : QString());
}

bool SettingsHelper::logUploadConsent() const
{
    const QString dir = configDir();
    return !dir.isEmpty() && readWholeFile(dir + QStringLiteral("/LogConsent.data")) == QLatin1String("1");
}

int SettingsHelper::windowBuildNumber() const
{
    return SysInfo::currentBuildNumber();
}

bool SettingsHelper::isWindows11OrGreater()
{
    if (m_windows11 == 0)
        m_windows11 = windowBuildNumber() > 21999 ? 2 : 1;
    return m_windows11 == 2;
}

bool SettingsHelper::useQtFrameless()
{
    if (!isWindows11OrGreater())
        return true;
    return getFramelessMode() == 1;
}

void SettingsHelper::setCrashHistoryHooks(CrashHistoryHooks hooks)
{
    m_crashHooks = std::move(hooks);
}

bool SettingsHelper::readGraphicsFlags() const
{
    const bool driver = m_crashHooks.graphicsDriverCrashLastRun && m_crashHooks.graphicsDriverCrashLastRun();
    const bool shader = OrvEngine::shaderCrashLastRun();
    qInfo() << "[GraphicsCrash] Last run state, graphics driver:" << driver << "shader:" << shader;
    return driver || shader;
}

SettingsHelper::CrashPromptType SettingsHelper::crashPromptType() const
{
    const int recent = m_crashHooks.recentFatalCrashCount ? m_crashHooks.recentFatalCrashCount() : 0;
    qInfo() << "[CrashPrompt] Fatal crashes in the last hour:" << recent;
    if (recent >= 3)
        return CustomerServicePrompt;
    return readGraphicsFlags() ? GraphicsDriverPrompt : NoCrashPrompt;
}

bool SettingsHelper::graphicsCrashLastRun() const
{
    return readGraphicsFlags();
}

bool SettingsHelper::clearGraphicsFlags()
{
    const bool driver = m_crashHooks.clearGraphicsDriverCrashFlag && m_crashHooks.clearGraphicsDriverCrashFlag();
    OrvEngine::clearShaderCrashFlag();
    return driver;
}

void SettingsHelper::clearGraphicsCrashFlags()
{
    const bool driver = clearGraphicsFlags();
    qInfo() << "[GraphicsCrash] Flags cleared, graphics driver:" << driver;
}

void SettingsHelper::acknowledgeCrashPrompt(CrashPromptType promptType)
{
    switch (promptType) {
    case CustomerServicePrompt: {
        const bool history = m_crashHooks.clearFatalCrashHistory && m_crashHooks.clearFatalCrashHistory();
        clearGraphicsCrashFlags();
        qInfo() << "[CrashPrompt] Customer service prompt acknowledged, history cleared:" << history;
        break;
    }
    case GraphicsDriverPrompt:
        clearGraphicsCrashFlags();
        qInfo() << "[CrashPrompt] Graphics driver prompt acknowledged";
        break;
    default:
        break;
    }
}
