#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The kit's application object: the launcher that started the screens and
// the icon every window of the program shows.
class FluApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* launcher READ launcher NOTIFY launcherChanged)
    Q_PROPERTY(QUrl windowIcon READ windowIcon WRITE setWindowIcon NOTIFY windowIconChanged)

public:
    explicit FluApp(QObject* parent = nullptr);

    // Called once by the launcher with its root object.
    Q_INVOKABLE void init(QObject* launcher);

    QObject* launcher() const { return m_launcher; }
    QUrl windowIcon() const { return m_windowIcon; }
    // Applies the icon to the application, so every window takes it. An icon
    // that cannot be read is refused with a warning and the old one stays.
    void setWindowIcon(const QUrl& url);

signals:
    void launcherChanged();
    void windowIconChanged();

private:
    QPointer<QObject> m_launcher;
    QUrl m_windowIcon;
};
