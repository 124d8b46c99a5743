#include "component/BoundedDownload.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace orv::app {

BoundedDownload::Result BoundedDownload::fetch(const QUrl& url, const ImageFetchLimits& limits,
                                               const std::atomic_bool* cancelled, const char* sslLogTag)
{
    Result result;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.transferTimeoutMs);
    QNetworkReply* reply = manager.get(request);

    bool tooLarge = false;
    const auto refuse = [&] {
        tooLarge = true;
        if (reply->isRunning())
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > limits.maxBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [sslLogTag](const QList<QSslError>& errors) {
        qWarning() << sslLogTag << errors;
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    if (cancelled) {
        cancelPoll.setInterval(50);
        QObject::connect(&cancelPoll, &QTimer::timeout, reply, [&] {
            if (cancelled->load() && reply->isRunning())
                reply->abort();
        });
        cancelPoll.start();
    }
    if (!reply->isFinished())
        loop.exec();
    cancelPoll.stop();

    if (cancelled && cancelled->load()) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (tooLarge) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        return result;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits.maxBytes) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    result.body = reply->readAll();
    if (result.body.size() > limits.maxBytes) {
        result.body.clear();
        result.outcome = Outcome::TooLarge;
        return result;
    }
    result.outcome = Outcome::Ok;
    return result;
}

} // namespace orv::app
