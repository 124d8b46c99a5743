#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// The author of a market product that a material file came from.
class CloudFileProductUser : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId)
    Q_PROPERTY(QString nick READ getNick WRITE setNick)

public:
    explicit CloudFileProductUser(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString getNick() const { return m_nick; }
    void setNick(const QString& nick) { m_nick = nick; }

private:
    int m_id = 0;
    QString m_nick;
};

} // namespace orv::app
