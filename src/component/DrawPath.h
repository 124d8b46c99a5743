#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace orv::app {

// The program's configuration folder under the data root, and the few file
// operations the screens do on it. Every call reads the data root anew, so a
// moved root takes effect at once. GUI thread.
class DrawPath : public QObject {
    Q_OBJECT

public:
    explicit DrawPath(QObject* parent = nullptr);

    // Milliseconds since the epoch that name backups; tests set their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

public slots:
    QString getUserPath();
    bool write(const QString& filename, const QString& text);
    QString read(const QString& filename);
    QString backup(const QString& filename, const QString& reason);
    QVariantMap readTextFile(const QUrl& url);
    QVariantMap writeTextFile(const QUrl& url, const QString& text);
    QVariantMap prepareThemeImage(const QUrl& url);
    QVariantMap validateThemeImage(const QVariantMap& descriptor);
    QString getCopyPath();
    QString copyImagePath(const QString& imagePath);
    QString getColorCardPath();
    QString createUuid();
    bool fileExist(const QString& path);

private:
    Clock m_clock;
};

} // namespace orv::app
