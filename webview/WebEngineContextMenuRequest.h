// A right-click in the page, handed to QML; the page's own menu never opens.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

namespace orv::webview {

class WebEngineContextMenuRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accepted READ isAccepted WRITE setAccepted NOTIFY acceptedChanged)
    Q_PROPERTY(QPoint position READ position CONSTANT)
    Q_PROPERTY(QUrl linkUrl READ linkUrl CONSTANT)
    Q_PROPERTY(QString selectedText READ selectedText CONSTANT)
    Q_PROPERTY(bool isContentEditable READ isContentEditable CONSTANT)

public:
    struct Fields {
        QPoint position;
        QUrl linkUrl;
        QString selectedText;
        bool isContentEditable = false;
    };

    explicit WebEngineContextMenuRequest(Fields fields, QObject* parent = nullptr);

    bool isAccepted() const { return m_accepted; }
    void setAccepted(bool accepted);
    QPoint position() const { return m_fields.position; }
    QUrl linkUrl() const { return m_fields.linkUrl; }
    QString selectedText() const { return m_fields.selectedText; }
    bool isContentEditable() const { return m_fields.isContentEditable; }

signals:
    void acceptedChanged();

private:
    Fields m_fields;
    bool m_accepted = false;
};

} // namespace orv::webview
