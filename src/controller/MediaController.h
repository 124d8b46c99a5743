#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// Plays a medium that the content servers hand out only to requests naming
// the web application as referrer: fetches it whole into memory with that
// Referer, then plays it from there through the player QML gives.
class MediaController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit MediaController(QObject* parent = nullptr);
    ~MediaController() override;

    QMediaPlayer* player() const { return m_player; }
    void setPlayer(QMediaPlayer* player);

    // The Referer every fetch carries: the web application's origin.
    static QByteArray referer();

    // The bytes of the medium fetched last.
    QByteArray downloadedBytes() const { return m_bytes; }

signals:
    void playerChanged();
    void loadPlayerCompleted();

public:
    // Ignored while no player is set; returns at once.
    Q_INVOKABLE void setSource(const QString& source);

private:
    void onReplyFinished(QNetworkReply* reply);

    QByteArray m_bytes;
    QPointer<QMediaPlayer> m_player;
    QNetworkAccessManager* m_network = nullptr;
    QBuffer m_buffer;
    // Only the newest fetch may replace what plays.
    QPointer<QNetworkReply> m_pending;
};

// A read-only device over a byte queue that a source device fills.
class MediaDataDevice : public QIODevice {
    Q_OBJECT

public:
    // Open for reading from the start; `source` may be null.
    explicit MediaDataDevice(QIODevice* source = nullptr, QObject* parent = nullptr);

    QIODevice* source() const { return m_source; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

public slots:
    // Moves everything the source has into the queue.
    void onReadyRead();
    // The source is done: it is deleted later and this device closes.
    void onFinished();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QPointer<QIODevice> m_source;
    QByteArray m_queue;
};
