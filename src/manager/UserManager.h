#pragma once

#include <QObject>

namespace orv::app {

// Announces that a user has logged in or out; the login state itself is
// UserHelper's, which emits these signals through the one instance.
class UserManager : public QObject {
    Q_OBJECT

public:
    explicit UserManager(QObject* parent = nullptr);
    // Created on first use, without a parent, and kept for the process
    // (UserHelper keeps calling it). GUI thread.
    static UserManager* instance();

signals:
    void loginSuccess();
    void logoutSuccess();
};

} // namespace orv::app
