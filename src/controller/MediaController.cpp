#include "controller/MediaController.h"

#include "helper/AppInfo.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstring>

MediaController::MediaController(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_buffer.setBuffer(&m_bytes);
    connect(this, &MediaController::playerChanged, this, [this] {
        if (m_player)
            emit loadPlayerCompleted();
    });
}

MediaController::~MediaController()
{
    // The player may outlive us; it must not read a buffer that is gone.
    if (m_player && m_player->sourceDevice() == &m_buffer)
        m_player->setSourceDevice(nullptr);
}

void MediaController::setPlayer(QMediaPlayer* player)
{
    if (m_player == player)
        return;
    m_player = player;
    emit playerChanged();
}

QByteArray MediaController::referer() { return (AppInfo::instance()->h5Url() + QLatin1Char('/')).toUtf8(); }

void MediaController::setSource(const QString& source)
{
    if (!m_player)
        return;
    QNetworkRequest request{QUrl(source)};
    request.setRawHeader("Referer", referer());
    QNetworkReply* reply = m_network->get(request);
    m_pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void MediaController::onReplyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "Failed to get the stream:" << reply->errorString();
        return;
    }
    if (!m_player)
        return;
    // The player lets go of the old bytes before they are replaced.
    m_player->stop();
    m_player->setSourceDevice(nullptr);
    m_buffer.close();
    m_bytes = reply->readAll();
    m_buffer.open(QIODevice::ReadOnly);
    m_player->setSourceDevice(&m_buffer, QUrl());
    m_player->play();
}

MediaDataDevice::MediaDataDevice(QIODevice* source, QObject* parent)
    : QIODevice(parent)
    , m_source(source)
{
    open(QIODevice::ReadOnly);
}

qint64 MediaDataDevice::bytesAvailable() const { return m_queue.size() + QIODevice::bytesAvailable(); }

void MediaDataDevice::onReadyRead()
{
    if (!m_source)
        return;
    const QByteArray bytes = m_source->readAll();
    if (bytes.isEmpty())
        return;
    m_queue.append(bytes);
    emit readyRead();
}

void MediaDataDevice::onFinished()
{
    if (m_source)
        m_source->deleteLater();
    m_source = nullptr;
    close();
}

qint64 MediaDataDevice::readData(char* data, qint64 maxSize)
{
    const qint64 n = qMin<qint64>(maxSize, m_queue.size());
    if (n <= 0)
        return 0;
    std::memcpy(data, m_queue.constData(), size_t(n));
    m_queue.remove(0, n);
    return n;
}

qint64 MediaDataDevice::writeData(const char*, qint64) { return -1; }
