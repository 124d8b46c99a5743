#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;
class SecretStore;

// The program's one store of persistent settings: the bootstrap INI in the
// home folder (only the data root), the main INI inside the data root, and
// two small records beside the main INI.
class SettingsHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString rootDir READ rootDir WRITE setRootDir NOTIFY rootDirChanged)
    Q_PROPERTY(int transferFolderProgress READ transferFolderProgress WRITE setTransferFolderProgress
                   NOTIFY transferFolderProgressChanged)

public:
    enum CrashPromptType {
        NoCrashPrompt = 0,
        GraphicsDriverPrompt = 1,
        CustomerServicePrompt = 2,
    };
    Q_ENUM(CrashPromptType)

    // What the crash prompts need of the crash history files. The crash
    // manager installs these; without them no crash is on record and
    // nothing can be cleared.
    struct CrashHistoryHooks {
        std::function<int()> recentFatalCrashCount;
        std::function<bool()> graphicsDriverCrashLastRun;
        std::function<bool()> clearFatalCrashHistory;
        std::function<bool()> clearGraphicsDriverCrashFlag;
    };

    // The program's instance; created on first use, never destroyed.
    static SettingsHelper* instance();

    // Reads the primary display's pixel height (-1 when unknown).
    SettingsHelper();
    // A store for a display of the given pixel height (-1: unknown).
    explicit SettingsHelper(int primaryScreenHeight);
    ~SettingsHelper() override;

    // Chooses and opens the INI files and tells the engine its working root.
    // Runs once, before the application object exists.
    void init(int argc, char* argv[]);

    QString rootDir() const { return m_rootDir; }
    void setRootDir(const QString& dir);
    int transferFolderProgress() const { return m_transferFolderProgress; }
    void setTransferFolderProgress(int percent);

    Q_INVOKABLE QString getRootDir() const;
    Q_INVOKABLE void saveRootDir(const QString& val);
    Q_INVOKABLE int getLogLevel() const;
    Q_INVOKABLE void saveLogLevel(int level);
    Q_INVOKABLE QString getFontDPI() const;
    Q_INVOKABLE void saveFontDPI(const QString& val);
    Q_INVOKABLE int getForceOpenSsl() const;
    Q_INVOKABLE void saveForceOpenSsl(int enabled);
    Q_INVOKABLE int getFramelessMode() const;
    Q_INVOKABLE void saveFramelessMode(int level);
    Q_INVOKABLE QString getGLInfoForDictionary() const;
    Q_INVOKABLE void saveGLInfoForDictionary(const QString& val);
    Q_INVOKABLE QString getIgnoredUpdateVersion() const;
    Q_INVOKABLE void saveIgnoredUpdateVersion(const QString& version);
    Q_INVOKABLE int getMainWindowX() const;
    Q_INVOKABLE int getMainWindowY() const;
    Q_INVOKABLE int getMainWindowWidth() const;
    Q_INVOKABLE int getMainWindowHeight() const;
    Q_INVOKABLE void saveMainWindowPosition(int x, int y, int width, int height);
    Q_INVOKABLE QString getScreenData() const;
    Q_INVOKABLE void saveScreenData(const QString& val);
    Q_INVOKABLE QString getShownPopupIds() const;
    Q_INVOKABLE void saveShownPopupIds(const QString& val);
    Q_INVOKABLE QString getCanvasTemplate() const;
    Q_INVOKABLE void saveCanvasTemplate(const QString& val);
    Q_INVOKABLE QString getCloudImageDownloadPath() const;
    Q_INVOKABLE void saveCloudImageDownloadPath(const QString& val);
    // The saved user record (session token included) lives in the secret
    // store, never in the settings file; one saved there by an earlier
    // version moves over at the first read.
    Q_INVOKABLE QString getUser() const;
    // The server API's origin when the main settings name one ("apiBaseUrl");
    // empty otherwise, and the program keeps its built-in address.
    QString getApiBaseUrl() const;
    // The web pages' origin when the main settings name one ("h5BaseUrl").
    QString getH5BaseUrl() const;
    // The object store's endpoint when the main settings name one
    // ("ossEndpoint"); empty otherwise.
    QString getOssEndpoint() const;
    Q_INVOKABLE void saveUser(const QString& user);

    // Bounds of the program's network transfers, settings of the main file
    // ("network/..."): the deadline of one API request, the speed floor of
    // every transfer over a window, the deadline of one object-store
    // transfer, how many object-store transfers run at once, and how long
    // the remaining tries of an object-store download may take together
    // once one of them was cut.
    struct TransferLimits {
        int requestDeadlineMs = 60000;
        int minBytesPerSecond = 1024;
        int speedWindowMs = 20000;
        int transferDeadlineMs = 1800000;
        int transferWorkers = 3;
        int noAnswerDeadlineMs = 60000;
    };
    TransferLimits getTransferLimits() const;
    void saveTransferLimits(const TransferLimits& limits);

    // Plain members: the tablet manager reads them before any screen exists.
    int getTabletInputApi() const;
    void saveTabletInputApi(int api);

    Q_INVOKABLE void saveApplicationData();
    Q_INVOKABLE QString getApplicationData() const;
    Q_INVOKABLE void saveCrashFilePath(const QString& val);
    Q_INVOKABLE QString getCrashFilePath() const;
    // The crash report the user agreed to send in the crash prompt; empty
    // when the last prompt was declined or none was answered. The stored
    // crash path alone is no answer: the crash handler writes it too.
    Q_INVOKABLE void saveCrashUploadConsent(const QString& path);
    Q_INVOKABLE QString crashUploadConsent() const;
    // Whether the user's last answer in the crash prompt allows the
    // program's logs to be sent when the service asks for them.
    Q_INVOKABLE void saveLogUploadConsent(bool agreed);
    Q_INVOKABLE bool logUploadConsent() const;

    Q_INVOKABLE bool useQtFrameless();
    Q_INVOKABLE int windowBuildNumber() const;
    Q_INVOKABLE bool isWindows11OrGreater();

    Q_INVOKABLE CrashPromptType crashPromptType() const;
    Q_INVOKABLE void acknowledgeCrashPrompt(CrashPromptType promptType);
    Q_INVOKABLE bool graphicsCrashLastRun() const;
    Q_INVOKABLE void clearGraphicsCrashFlags();
    void setCrashHistoryHooks(CrashHistoryHooks hooks);

    // Moving and repairing the data root (DataFolderTransfer.cpp). Outcome
    // through transferError / transferSuccess, on the object's thread.
    Q_INVOKABLE void transferFolder(const QString& newFolder);
    Q_INVOKABLE bool isStoragePathInApplicationDir(const QString& path) const;
    Q_INVOKABLE bool isDataInWrongLocation();
    Q_INVOKABLE void startFixDataLocation();

    // The files chosen by init (empty before).
    QString bootstrapFilePath() const;
    QString settingsFilePath() const;

signals:
    void rootDirChanged();
    void transferFolderProgressChanged();
    void transferError(QString val);
    void transferSuccess();
    void applicationDataChanged(QString url);

private:
    QString configDir() const;
    SecretStore* secrets() const;
    void dropLegacyUser() const;
    // Makes the settings files and their folder owner-only.
    void restrictStoredFiles() const;
    QString readText(const QString& key, const QString& fallback = {}) const;
    // An address setting without the trailing slashes.
    QString readOrigin(const QString& key) const;
    int readInt(const QString& key, int fallback) const;
    void write(const QString& key, const QVariant& value);
    bool readGraphicsFlags() const;
    bool clearGraphicsFlags();

    struct DataMove;
    struct DataMoves;
    DataMoves& dataMoves();
    void settleDataMove(const std::shared_ptr<DataMove>& move);
    void startDataMove(const std::shared_ptr<DataMove>& move);
    void finishDataMove(const std::shared_ptr<DataMove>& move);

    QString m_rootDir;
    int m_transferFolderProgress = 0;
    std::unique_ptr<QSettings> m_bootstrapSettings;
    std::unique_ptr<QSettings> m_settings;
    mutable std::unique_ptr<SecretStore> m_secrets;
    mutable QString m_secretsDir;
    // Limits saved in this run when no settings file is open.
    std::unique_ptr<TransferLimits> m_transferLimits;
    int m_primaryScreenHeight = -1;
    // The Windows 11 answer, worked out once (0 unknown, 1 no, 2 yes).
    int m_windows11 = 0;
    CrashHistoryHooks m_crashHooks;
    // The running or last move and repair; waits for them when destroyed.
    std::shared_ptr<DataMoves> m_dataMoves;
};
