#pragma once

#include "component/CloudFileProductUser.h"

#include <QObject>
#include <QString>

namespace orv::app {

// The market product a material file came from. The user is a plain link to
// a record its creator owns.
class CloudFileProduct : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId)
    Q_PROPERTY(CloudFileProductUser* user READ getUser WRITE setUser)

public:
    explicit CloudFileProduct(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString getTitle() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int getUserId() const { return m_userId; }
    void setUserId(int userId) { m_userId = userId; }
    CloudFileProductUser* getUser() const { return m_user; }
    void setUser(CloudFileProductUser* user) { m_user = user; }

private:
    int m_id = 0;
    QString m_title;
    int m_userId = 0;
    CloudFileProductUser* m_user = nullptr;
};

} // namespace orv::app
