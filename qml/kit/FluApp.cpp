#include "FluApp.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

namespace {
// "qrc:/x" and ":/x" name the same resource; QIcon reads only the latter.
QString iconPath(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}
} // namespace

FluApp::FluApp(QObject* parent)
    : QObject(parent)
{
}

void FluApp::init(QObject* launcher)
{
    if (m_launcher == launcher)
        return;
    m_launcher = launcher;
    emit launcherChanged();
}

void FluApp::setWindowIcon(const QUrl& url)
{
    if (url == m_windowIcon)
        return;
    const QString path = iconPath(url);
    // QIcon accepts any path and fails only when drawn; check the file first.
    if (!QImageReader(path).canRead()) {
        qWarning("FluApp: cannot read window icon %s", qPrintable(url.toString()));
        return;
    }
    QGuiApplication::setWindowIcon(QIcon(path));
    m_windowIcon = url;
    emit windowIconChanged();
}
