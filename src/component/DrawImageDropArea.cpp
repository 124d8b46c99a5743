#include "component/DrawImageDropArea.h"

#include "manager/DraftToolManager.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QMetaEnum>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#ifndef QT_NO_SSL
#include <QSslError>
#endif

namespace orv::app {

Q_LOGGING_CATEGORY(lcImageDrop, "orvina.draw.imageDrop")

namespace {

const QString kWindowsMime = QStringLiteral("application/x-qt-windows-mime");
const QString kFileContents = QStringLiteral("FileContents");

bool isWindowsFileContents(const QString& format)
{
    return format.startsWith(kWindowsMime, Qt::CaseInsensitive) && format.contains(kFileContents, Qt::CaseInsensitive);
}

bool hasSuffix(const QString& path, std::initializer_list<const char*> suffixes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* s : suffixes) {
        if (suffix == QLatin1String(s))
            return true;
    }
    return false;
}

// Addresses go into the log without user information, query or fragment.
QString forLog(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

const char* errorName(DrawImageDropArea::Error error)
{
    const char* key = QMetaEnum::fromType<DrawImageDropArea::Error>().valueToKey(error);
    return key ? key : "Unknown";
}

QUrl strictUrl(const QString& text)
{
    return QUrl(text, QUrl::StrictMode);
}

// Large enough for any image within the pixel limit, 64-bit formats
// included; the reader's own default would refuse the bigger ones.
constexpr int kDecodeAllocationLimitMb = int((DrawImageDropArea::kMaxPixels * 8) / (1024 * 1024)) + 1;

DrawImageDropArea::DecodeResult decodeWith(QImageReader& reader)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeAllocationLimitMb);
    if (DrawImageDropArea::isTooLarge(reader.size()))
        return {QImage(), DrawImageDropArea::ImageTooLarge};
    QImage image = reader.read();
    if (image.isNull())
        return {QImage(), DrawImageDropArea::DecodeFailed};
    if (DrawImageDropArea::isTooLarge(image.size()))
        return {QImage(), DrawImageDropArea::ImageTooLarge};
    return {image, DrawImageDropArea::DecodeFailed};
}

} // namespace

DrawImageDropArea::DrawImageDropArea(QQuickItem* parent)
    : QQuickItem(parent)
    , networkManager(new QNetworkAccessManager(this))
{
    setFlag(QQuickItem::ItemAcceptsDrops, true);
}

DrawImageDropArea::~DrawImageDropArea()
{
    // The reply belongs to the network manager; abort it so nothing arrives
    // for a half-destroyed item.
    if (QNetworkReply* reply = currentReply.data()) {
        currentReply = nullptr;
        reply->disconnect(this);
        reply->abort();
    }
}

// ---- Recognisers ----

QString DrawImageDropArea::colorText(const QMimeData* data)
{
    if (!data || !data->hasText())
        return {};
    const QString text = data->text().trimmed();
    if (text.startsWith(QLatin1String("fore:")) || text.startsWith(QLatin1String("back:")))
        return text;
    return {};
}

QStringList DrawImageDropArea::brushFiles(const QMimeData* data)
{
    if (!data)
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return {};
    QStringList paths;
    bool anyBrush = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        anyBrush = anyBrush || hasSuffix(path, {"bru", "lbru", "abr"});
        paths << path;
    }
    return anyBrush ? paths : QStringList();
}

bool DrawImageDropArea::isLocalImageFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && hasSuffix(path, {"jpg", "jpeg", "png"});
}

QString DrawImageDropArea::localImageFile(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && isLocalImageFile(url.toLocalFile()))
            return url.toLocalFile();
    }
    if (!data->hasText())
        return {};
    const QString text = data->text().trimmed();
    const QUrl url = strictUrl(text);
    if (url.isLocalFile() && isLocalImageFile(url.toLocalFile()))
        return url.toLocalFile();
    return isLocalImageFile(text) ? text : QString();
}

QImage DrawImageDropArea::imageData(const QMimeData* data)
{
    if (!data || !data->hasImage())
        return {};
    const QVariant value = data->imageData();
    if (value.metaType() == QMetaType::fromType<QPixmap>())
        return value.value<QPixmap>().toImage();
    return value.value<QImage>();
}

bool DrawImageDropArea::isImageFormat(const QString& format)
{
    return format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) || isWindowsFileContents(format);
}

QByteArray DrawImageDropArea::encodedImageData(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QString& format : data->formats()) {
        if (!isImageFormat(format))
            continue;
        QStringList candidates;
        if (isWindowsFileContents(format) && !format.contains(QLatin1String(";index="), Qt::CaseInsensitive))
            candidates << format + QLatin1String(";index=0");
        candidates << format;
        for (const QString& candidate : candidates) {
            const QByteArray bytes = data->data(candidate);
            qCInfo(lcImageDrop).noquote() << "[ImageDrop] encoded image candidate format=" << candidate
                                          << "bytes=" << bytes.size();
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    return {};
}

bool DrawImageDropArea::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl DrawImageDropArea::htmlImageUrl(const QString& html)
{
    static const QRegularExpression imgSrc(
        QStringLiteral(R"re(<img\b[^>]*?\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = imgSrc.match(QStringView(html).left(kMaxHtmlChars));
    if (!match.hasMatch())
        return {};
    QString value;
    for (int group = 1; group <= 3 && value.isEmpty(); ++group)
        value = match.captured(group);
    if (value.isEmpty())
        return {};
    const QString text = QTextDocumentFragment::fromHtml(value).toPlainText().trimmed();
    const QUrl url = strictUrl(text);
    return isAllowedUrl(url) ? url : QUrl();
}

QUrl DrawImageDropArea::networkUrl(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QUrl& url : data->urls()) {
        if (isAllowedUrl(url))
            return url;
    }
    if (data->hasHtml()) {
        const QUrl url = htmlImageUrl(data->html());
        if (isAllowedUrl(url))
            return url;
    }
    if (data->hasText()) {
        const QUrl url = strictUrl(data->text().trimmed());
        if (isAllowedUrl(url))
            return url;
    }
    return {};
}

bool DrawImageDropArea::canAccept(const QMimeData* data)
{
    if (!data)
        return false;
    if (!colorText(data).isEmpty() || !brushFiles(data).isEmpty() || !localImageFile(data).isEmpty() || data->hasImage())
        return true;
    for (const QString& format : data->formats()) {
        if (isImageFormat(format))
            return true;
    }
    return isAllowedUrl(networkUrl(data));
}

bool DrawImageDropArea::isTooLarge(const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    return qint64(size.width()) > kMaxPixels / size.height();
}

DrawImageDropArea::DecodeResult DrawImageDropArea::decodeFileJob(const QString& path)
{
    QImageReader reader(path);
    return decodeWith(reader);
}

DrawImageDropArea::DecodeResult DrawImageDropArea::decodeBytesJob(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {QImage(), DecodeFailed};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return decodeWith(reader);
}

// ---- Drag and drop ----

void DrawImageDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEnabled() && canAccept(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DrawImageDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (isEnabled() && canAccept(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DrawImageDropArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void DrawImageDropArea::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!isEnabled() || !canAccept(data)) {
        event->ignore();
        return;
    }
    const QString formats = data->formats().join(QLatin1Char(','));
    qCInfo(lcImageDrop).noquote() << "[ImageDrop] drop received formats=" << formats;

    const QString color = colorText(data);
    if (!color.isEmpty()) {
        qCInfo(lcImageDrop).noquote() << "[ImageDrop] drop source=color";
        event->acceptProposedAction();
        const QPointF at = event->position();
        emit colorDropped(color, at.x(), at.y());
        return;
    }
    const QStringList brushes = brushFiles(data);
    if (!brushes.isEmpty()) {
        event->acceptProposedAction();
        emit brushFilesDropped(brushes);
        return;
    }

    const quint64 operation = beginOperation();

    const QString file = localImageFile(data);
    if (!file.isEmpty()) {
        event->acceptProposedAction();
        qCInfo(lcImageDrop).noquote() << "[ImageDrop] drop source=local-file file=" << QFileInfo(file).fileName();
        decodeFile(file, operation);
        return;
    }
    const QImage image = imageData(data);
    if (!image.isNull()) {
        event->acceptProposedAction();
        qCInfo(lcImageDrop) << "[ImageDrop] drop source=image-data size=" << image.size();
        finishImport(image, operation);
        return;
    }
    const QByteArray bytes = encodedImageData(data);
    if (!bytes.isEmpty()) {
        event->acceptProposedAction();
        qCInfo(lcImageDrop).noquote() << "[ImageDrop] drop source=image-bytes bytes=" << bytes.size();
        decodeImageData(bytes, operation);
        return;
    }
    const QUrl url = networkUrl(data);
    if (isAllowedUrl(url)) {
        event->acceptProposedAction();
        qCInfo(lcImageDrop).noquote() << "[ImageDrop] drop source=network-url url=" << forLog(url);
        startDownload(url, operation);
        return;
    }

    event->acceptProposedAction();
    qCWarning(lcImageDrop).noquote() << "[ImageDrop] drop rejected: no valid image source formats=" << formats;
    emit importFailed(InvalidUrl);
}

quint64 DrawImageDropArea::beginOperation()
{
    ++operationId;
    if (QNetworkReply* reply = currentReply.data()) {
        // Cleared first: the abort's own completion is then not current.
        currentReply = nullptr;
        reply->abort();
    }
    downloadBuffer.clear();
    responseTooLarge = false;
    return operationId;
}

// ---- Decoding ----

void DrawImageDropArea::decodeFile(const QString& path, quint64 operation)
{
    runDecode(Source::File, path, {}, operation);
}

void DrawImageDropArea::decodeImageData(const QByteArray& bytes, quint64 operation)
{
    if (bytes.size() > kMaxEncodedBytes) {
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] encoded image exceeds limit bytes=" << bytes.size();
        emit importFailed(ImageTooLarge);
        return;
    }
    runDecode(Source::Bytes, {}, bytes, operation);
}

void DrawImageDropArea::runDecode(Source source, const QString& path, const QByteArray& bytes, quint64 operation)
{
    auto* watcher = new QFutureWatcher<DecodeResult>(this);
    connect(watcher, &QFutureWatcher<DecodeResult>::finished, this, [this, watcher, source, operation] {
        const DecodeResult result = watcher->result();
        watcher->deleteLater();
        if (operation != operationId)
            return;
        if (result.image.isNull()) {
            qCWarning(lcImageDrop).noquote()
                << (source == Source::File ? "[ImageDrop] local image decode failed error="
                                           : "[ImageDrop] memory image decode failed error=")
                << errorName(result.error);
            emit importFailed(result.error);
            return;
        }
        finishImport(result.image, operation);
    });
    if (source == Source::File)
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &DrawImageDropArea::decodeFileJob, path));
    else
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &DrawImageDropArea::decodeBytesJob, bytes));
}

void DrawImageDropArea::finishImport(const QImage& image, quint64 operation)
{
    if (operation != operationId)
        return;
    if (image.isNull()) {
        emit importFailed(DecodeFailed);
        return;
    }
    if (isTooLarge(image.size())) {
        emit importFailed(ImageTooLarge);
        return;
    }
    emit imageImporting();
    if (!DraftToolManager::instance()->importImageData(image, false)) {
        qCWarning(lcImageDrop) << "[ImageDrop] image engine import failed size=" << image.size();
        emit importFailed(ImportFailed);
        return;
    }
    qCInfo(lcImageDrop) << "[ImageDrop] image import succeeded size=" << image.size();
}

// ---- Download ----

void DrawImageDropArea::startDownload(const QUrl& url, quint64 operation)
{
    if (!isAllowedUrl(url)) {
        emit importFailed(InvalidUrl);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(m_transferTimeoutMs);
    qCInfo(lcImageDrop).noquote() << "[ImageDrop] download started operation=" << operation << "url=" << forLog(url);

    QNetworkReply* reply = networkManager->get(request);
    currentReply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, operation] { onDownloadHeaders(reply, operation); });
    connect(reply, &QNetworkReply::redirected, this, [url](const QUrl& to) {
        qCInfo(lcImageDrop).noquote() << "[ImageDrop] download redirected from=" << forLog(url) << "to=" << forLog(to);
    });
#ifndef QT_NO_SSL
    connect(reply, &QNetworkReply::sslErrors, this, [url](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts << error.errorString();
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] download SSL errors url=" << forLog(url)
                                         << "errors=" << texts.join(QLatin1String("; "));
    });
#endif
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, operation] { onDownloadData(reply, operation); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, operation] { onDownloadFinished(reply, operation); });
}

// Qt 6.4 ends a transfer that passed its time-out as cancelled, not timed
// out. A current reply is cancelled by nothing else: a superseded one is no
// longer current, and a too-large one is reported before this is asked.
bool DrawImageDropArea::isTimeOut(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

bool DrawImageDropArea::isCurrent(const QNetworkReply* reply, quint64 operation) const
{
    return reply && currentReply.data() == reply && operation == operationId;
}

bool DrawImageDropArea::takeData(const QByteArray& chunk)
{
    if (downloadBuffer.size() + qint64(chunk.size()) > kMaxEncodedBytes) {
        responseTooLarge = true;
        return false;
    }
    downloadBuffer.append(chunk);
    return true;
}

void DrawImageDropArea::onDownloadHeaders(QNetworkReply* reply, quint64 operation)
{
    if (!isCurrent(reply, operation))
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > kMaxEncodedBytes) {
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] download aborted: content length exceeds limit"
                                         << "contentLength=" << announced.toLongLong()
                                         << "url=" << forLog(reply->url());
        responseTooLarge = true;
        reply->abort();
    }
}

void DrawImageDropArea::onDownloadData(QNetworkReply* reply, quint64 operation)
{
    const QByteArray chunk = reply->readAll();
    if (!isCurrent(reply, operation) || responseTooLarge)
        return;
    if (!takeData(chunk))
        reply->abort();
}

void DrawImageDropArea::onDownloadFinished(QNetworkReply* reply, quint64 operation)
{
    reply->deleteLater();
    if (!isCurrent(reply, operation))
        return;
    const QByteArray rest = reply->readAll();
    if (!responseTooLarge)
        takeData(rest);
    currentReply = nullptr;
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QUrl finalUrl = reply->url();

    if (responseTooLarge) {
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] download failed: response exceeds limit"
                                         << "httpStatus=" << httpStatus << "receivedBytes=" << downloadBuffer.size()
                                         << "url=" << forLog(finalUrl);
        downloadBuffer.clear();
        emit importFailed(ImageTooLarge);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] download failed"
                                         << "networkError=" << int(reply->error())
                                         << "errorString=" << reply->errorString() << "httpStatus=" << httpStatus
                                         << "contentType=" << contentType << "receivedBytes=" << downloadBuffer.size()
                                         << "url=" << forLog(finalUrl);
        downloadBuffer.clear();
        emit importFailed(isTimeOut(reply->error()) ? DownloadTimedOut : DownloadFailed);
        return;
    }
    if (!isAllowedUrl(finalUrl)) {
        qCWarning(lcImageDrop).noquote() << "[ImageDrop] download rejected: invalid final URL url=" << forLog(finalUrl);
        downloadBuffer.clear();
        emit importFailed(InvalidUrl);
        return;
    }
    QByteArray bytes = std::move(downloadBuffer);
    downloadBuffer = QByteArray();
    qCInfo(lcImageDrop).noquote() << "[ImageDrop] download completed"
                                  << "httpStatus=" << httpStatus << "contentType=" << contentType
                                  << "bytes=" << bytes.size() << "url=" << forLog(finalUrl);
    decodeImageData(bytes, operation);
}

} // namespace orv::app
