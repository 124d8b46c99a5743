// One web action of a view as QML sees it: a text, an icon name, whether the
// view can run it now, and a trigger.
#pragma once

#include <QObject>
#include <QString>

namespace orv::webview {

class WebEngineAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)

public:
    WebEngineAction(QString text, QString iconName, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString text() const { return m_text; }
    QString iconName() const { return m_iconName; }

    // A disabled action ignores the trigger.
    Q_INVOKABLE void trigger();

signals:
    void enabledChanged();
    void triggered();

private:
    QString m_text;
    QString m_iconName;
    bool m_enabled = false;
};

} // namespace orv::webview
