// Where web views keep their local storage and cookies (a folder per storage
// name, or memory only), their user agent, and the runtime's HTTP cache.
// Configurable until the first view resolves its storage; frozen after.
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace orv::webview {

class WebEngineProfile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString storageName READ storageName WRITE setStorageName NOTIFY storageNameChanged)
    Q_PROPERTY(bool offTheRecord READ offTheRecord WRITE setOffTheRecord NOTIFY offTheRecordChanged)
    Q_PROPERTY(QString persistentStoragePath READ persistentStoragePath WRITE setPersistentStoragePath NOTIFY
                   persistentStoragePathChanged)
    Q_PROPERTY(QString cachePath READ cachePath WRITE setCachePath NOTIFY cachePathChanged)
    Q_PROPERTY(QString httpUserAgent READ httpUserAgent WRITE setHttpUserAgent NOTIFY httpUserAgentChanged)

public:
    explicit WebEngineProfile(QObject* parent = nullptr);
    ~WebEngineProfile() override;

    // The process-wide profile of views that name none; recreated if destroyed.
    static WebEngineProfile* defaultProfile();

    QString storageName() const { return m_storageName; }
    void setStorageName(const QString& name);
    bool offTheRecord() const { return m_offTheRecord; }
    void setOffTheRecord(bool offTheRecord);
    QString persistentStoragePath() const;
    void setPersistentStoragePath(const QString& path);
    QString cachePath() const;
    void setCachePath(const QString& path);
    QString httpUserAgent() const { return m_httpUserAgent; }
    void setHttpUserAgent(const QString& userAgent);

    // Each resolves the storage first, which freezes it.
    QString localStoragePath();
    QString cookieJarPath();
    bool isStorageResolved() const { return m_resolvedStorage != nullptr; }

    Q_INVOKABLE void clearHttpCache();

Q_SIGNALS:
    void storageNameChanged();
    void offTheRecordChanged();
    void persistentStoragePathChanged();
    void cachePathChanged();
    void httpUserAgentChanged();
    void clearHttpCacheCompleted();

private:
    struct ResolvedStorage {
        QString localStoragePath;
        QString cookieJarPath;
    };

    void resolveStorage();
    bool refuseWhenFrozen();

    std::unique_ptr<ResolvedStorage> m_resolvedStorage;
    QString m_storageName;
    QString m_persistentStoragePath;
    QString m_cachePath;
    QString m_httpUserAgent;
    bool m_offTheRecord = true;
    bool m_offTheRecordSetExplicitly = false;
};

} // namespace orv::webview
