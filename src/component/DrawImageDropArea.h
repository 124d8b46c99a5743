#pragma once

#include <QByteArray>
#include <QImage>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QNetworkAccessManager;

namespace orv::app {

Q_DECLARE_LOGGING_CATEGORY(lcImageDrop)

// Laid over the canvas to take drops from other programs and from the
// program's own swatches. Colours and brush files go straight back to the
// screen; images (files, bitmaps, encoded bytes, web links) are decoded off
// the GUI thread within size limits and placed on the open canvas. Only the
// newest image drop counts. GUI thread only.
//
// Web links found in a drop are fetched as given (plain http and hosts on
// the local network included); the caps on size, time and redirects are what
// bound such a fetch.
class DrawImageDropArea : public QQuickItem {
    Q_OBJECT

public:
    enum Error {
        InvalidUrl = 0,
        DownloadFailed = 1,
        DownloadTimedOut = 2,
        ImageTooLarge = 3,
        DecodeFailed = 4,
        ImportFailed = 5,
    };
    Q_ENUM(Error)

    // One decoding job's outcome; error counts only when the image is null.
    struct DecodeResult {
        QImage image;
        Error error = DecodeFailed;
    };

    static constexpr qint64 kMaxEncodedBytes = 52428800;
    static constexpr qint64 kMaxPixels = 100000000;
    static constexpr int kMaxHtmlChars = 1048576;
    static constexpr int kMaxRedirects = 5;
    static constexpr int kTransferTimeoutMs = 30000;

    explicit DrawImageDropArea(QQuickItem* parent = nullptr);
    ~DrawImageDropArea() override;

    // What a drag carries. None of these changes anything.
    static QString colorText(const QMimeData* data);
    static QStringList brushFiles(const QMimeData* data);
    static bool isLocalImageFile(const QString& path);
    static QString localImageFile(const QMimeData* data);
    static QImage imageData(const QMimeData* data);
    static bool isImageFormat(const QString& format);
    static QByteArray encodedImageData(const QMimeData* data);
    static bool isAllowedUrl(const QUrl& url);
    static QUrl htmlImageUrl(const QString& html);
    static QUrl networkUrl(const QMimeData* data);
    static bool canAccept(const QMimeData* data);

    // Width above 100,000,000 / height, for a valid, non-empty size.
    static bool isTooLarge(const QSize& size);
    // The decoding jobs; they run on the global pool.
    static DecodeResult decodeFileJob(const QString& path);
    static DecodeResult decodeBytesJob(const QByteArray& bytes);

    quint64 currentOperation() const { return operationId; }

    // The download's time-out without data; 30 s unless a test shortens it.
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

signals:
    void brushFilesDropped(const QStringList& files);
    void colorDropped(const QString& colorData, double x, double y);
    void imageImporting();
    void importFailed(orv::app::DrawImageDropArea::Error error);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Source { File, Bytes };

    quint64 beginOperation();
    void decodeFile(const QString& path, quint64 operation);
    void decodeImageData(const QByteArray& bytes, quint64 operation);
    void runDecode(Source source, const QString& path, const QByteArray& bytes, quint64 operation);
    void finishImport(const QImage& image, quint64 operation);
    void startDownload(const QUrl& url, quint64 operation);
    bool isCurrent(const QNetworkReply* reply, quint64 operation) const;
    static bool isTimeOut(QNetworkReply::NetworkError error);
    void onDownloadHeaders(QNetworkReply* reply, quint64 operation);
    void onDownloadData(QNetworkReply* reply, quint64 operation);
    void onDownloadFinished(QNetworkReply* reply, quint64 operation);
    // Appends to the buffer unless that passes the limit; then marks the
    // response too large and answers false.
    bool takeData(const QByteArray& chunk);

    QNetworkAccessManager* networkManager = nullptr;
    QPointer<QNetworkReply> currentReply;
    QByteArray downloadBuffer;
    quint64 operationId = 0;
    bool responseTooLarge = false;
    int m_transferTimeoutMs = kTransferTimeoutMs;
};

} // namespace orv::app
