#include "ResourceScheme.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>

#include <climits>

namespace orv::webview {

bool serveResourceRequest(const LivicoreApi& api, const char* urlText, mbNetJob job)
{
    const QUrl url(urlText ? QString::fromUtf8(urlText) : QString(), QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("qrc"))
        return false;

    const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    QByteArray data;
    bool found = false;
    if (url.host().isEmpty() && path.startsWith(QLatin1Char('/'))) {
        QFile file(QLatin1Char(':') + path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= INT_MAX) {
            data = file.readAll();
            found = true;
        }
    }
    if (!found) {
        // Never falls through to the network or the disk.
        if (api.mbNetCancelRequest)
            api.mbNetCancelRequest(job);
        return true;
    }
    // By name only: the path is a resource, not a file on disk to sniff.
    const QString mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (api.mbNetSetMIMEType)
        api.mbNetSetMIMEType(job, mime.toUtf8().constData());
    if (api.mbNetSetData)
        api.mbNetSetData(job, data.constData(), int(data.size()));
    return true;
}

} // namespace orv::webview
