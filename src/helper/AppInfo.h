#pragma once

#include "helper/AppInfoPlatform.h"
#include "helper/AppInfoSeams.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTimer;

// The program's version and server addresses, the device's identity, disk and
// memory checks, and a few process services (folder sizes, the engine's undo
// cache, the log, the hang watchdog, test hooks, the forced exit). One
// instance per process, read by the screens as "AppInfo".
class AppInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin WRITE setIsAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(bool includesPersonalTheme READ includesPersonalTheme WRITE setIncludesPersonalTheme NOTIFY
                   includesPersonalThemeChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(int versionCode READ versionCode WRITE setVersionCode NOTIFY versionCodeChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY baseUrlChanged)
    Q_PROPERTY(QString h5Url READ h5Url WRITE setH5Url NOTIFY h5UrlChanged)
    Q_PROPERTY(QUrl newFolder READ newFolder WRITE setNewFolder NOTIFY newFolderChanged)
    Q_PROPERTY(int logLevel READ logLevel WRITE setLogLevel NOTIFY logLevelChanged)
    Q_PROPERTY(int drawType READ drawType WRITE setDrawType NOTIFY drawTypeChanged)
    Q_PROPERTY(bool showDrawTips READ showDrawTips WRITE setShowDrawTips NOTIFY showDrawTipsChanged)
    Q_PROPERTY(bool drawTipsBlocked READ drawTipsBlocked WRITE setDrawTipsBlocked NOTIFY drawTipsBlockedChanged)
    Q_PROPERTY(bool hangDetectionTestEnabled READ hangDetectionTestEnabled WRITE setHangDetectionTestEnabled NOTIFY
                   hangDetectionTestEnabledChanged)

public:
    static constexpr int kVersionCode = 462;
    static constexpr int kAppId = 4;
    static const char* const kVersionName; // "3.4.6"
    static const char* const kPlatformName; // "Windows"

    // Created on first use, never destroyed.
    static AppInfo* instance();

    // The program uses instance(); tests make their own.
    explicit AppInfo(QObject* parent = nullptr);
    ~AppInfo() override;

    // The distribution channel, worked out once per process.
    static QString getChannel();
    // The accepted channel for a stored value ("pro.main" for anything else).
    static QString channelFor(const QString& stored);
    // The API address a setting may give: an https origin, or plain http to
    // this machine alone (the session token travels in the query). Empty for
    // anything else.
    static QString acceptedApiBaseUrl(const QString& configured);

    // Calls into classes that are not part of the program yet.
    static void setSeams(AppInfoSeams seams);
    // Memory figures and clock of hasEnoughMemory; also forgets the last
    // low-memory warning.
    static void setProbes(orv::app::AppInfoProbes probes);

    bool isAdmin() const { return m_isAdmin; }
    void setIsAdmin(bool v);
    bool includesPersonalTheme() const { return m_includesPersonalTheme; }
    void setIncludesPersonalTheme(bool v);
    QString version() const { return m_version; }
    void setVersion(const QString& v);
    int versionCode() const { return m_versionCode; }
    void setVersionCode(int v);
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& v);
    QString h5Url() const { return m_h5Url; }
    void setH5Url(const QString& v);
    QUrl newFolder() const { return m_newFolder; }
    void setNewFolder(const QUrl& v);
    int logLevel() const { return m_logLevel; }
    void setLogLevel(int v);
    int drawType() const { return m_drawType; }
    void setDrawType(int v);
    bool showDrawTips() const { return m_showDrawTips; }
    // Callable from the hang watchdog's thread; the change lands on the
    // object's own thread.
    void setShowDrawTips(bool v);
    bool drawTipsBlocked() const { return m_drawTipsBlocked; }
    void setDrawTipsBlocked(bool v);
    bool hangDetectionTestEnabled() const { return m_hangDetectionTestEnabled; }
    void setHangDetectionTestEnabled(bool v);

    Q_INVOKABLE QJsonObject getInfo() const;
    Q_INVOKABLE QJsonObject getRuntimeSystemInfo() const;
    Q_INVOKABLE QString getSystemInfo() const;
    Q_INVOKABLE qint64 getUndoRedoCacheBytes() const;
    Q_INVOKABLE void clarUndoRedoCacheBytes();
    Q_INVOKABLE bool calculateSapce(qint64 storageSize, const QUrl& folder) const;
    Q_INVOKABLE void calculateSapceSync(qint64 storageSize, const QUrl& folder);
    Q_INVOKABLE qint64 getFolderSize(const QString& folder) const;
    Q_INVOKABLE void getFolderSizeAsync(const QString& folder);
    Q_INVOKABLE bool hasEnoughDiskSpace() const;
    Q_INVOKABLE bool hasEnoughMemory() const;
    Q_INVOKABLE bool isFullLog() const;
    Q_INVOKABLE bool folderOfRoot(const QString& root, const QUrl& folder) const;
    Q_INVOKABLE bool isWorkspaceReady(const QUrl& folder) const;
    Q_INVOKABLE int workspaceItemCount(const QUrl& folder) const;
    Q_INVOKABLE QImage emptyImage() const;
    Q_INVOKABLE void aboutQt();
    Q_INVOKABLE void printTime() const;
    Q_INVOKABLE void startTime();
    Q_INVOKABLE void setCustomLeftCursor();
    Q_INVOKABLE void setCustomRightCursor();
    Q_INVOKABLE void clearLogContent();
    Q_INVOKABLE void logCleanup();
    Q_INVOKABLE void setHangDumpEnabled(bool enabled);
    Q_INVOKABLE void openWatchdog();
    Q_INVOKABLE void exit();
    Q_INVOKABLE void testCrash();
    Q_INVOKABLE void testFatal();
    Q_INVOKABLE void testWait();
    Q_INVOKABLE void testThread();

signals:
    void isAdminChanged();
    void includesPersonalThemeChanged();
    void versionChanged();
    void versionCodeChanged();
    void baseUrlChanged();
    void h5UrlChanged();
    void newFolderChanged();
    void logLevelChanged();
    void drawTypeChanged();
    void showDrawTipsChanged();
    void drawTipsBlockedChanged();
    void hangDetectionTestEnabledChanged();

    void calculateSapceCompleted(bool result);
    void folderSizeCompleted(qint64 size);
    void testSignal(QObject* mode);
    void resetFocus();

private:
    void uploadBusinessLog(int type, int action, const QString& extData);
    void onHangTestTimer();
    void testMainThreadHang();
    void setOverrideCursor(const QString& picture);

    bool m_isAdmin = false;
    bool m_includesPersonalTheme = false;
    QString m_version;
    int m_versionCode = kVersionCode;
    QString m_baseUrl;
    QString m_h5Url;
    QUrl m_newFolder;
    int m_logLevel = 2;
    int m_drawType = 0;
    bool m_showDrawTips = false;
    bool m_drawTipsBlocked = false;
    bool m_hangDetectionTestEnabled = false;

    QElapsedTimer m_startClock;
    QTimer* m_hangTestTimer = nullptr;
    QFuture<void> m_spaceTask;
    QFuture<qint64> m_folderSizeTask;
    std::function<void(int, int, const QString&)> m_businessLogCallback;
};
