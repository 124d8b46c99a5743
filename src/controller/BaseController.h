#pragma once

#include <QObject>
#include <QString>

#include <functional>

class NetworkParams;

// Base of the server API controllers: the address of an API path and the
// query items every call carries.
class BaseController : public QObject {
    Q_OBJECT
public:
    explicit BaseController(QObject* parent = nullptr);

    // The API base address (AppInfo::baseUrl) followed by the path, which
    // begins with "/api/".
    static QString apiUrl(const QString& path);
    // Adds the 13 common query items (user, token, program and device); a
    // call's own item with one of these keys is replaced. The token stays
    // empty when the request goes to another origin than the API's.
    static void commonParams(NetworkParams* params);

protected:
    // Runs fn on this object's own thread: at once when called there,
    // otherwise queued, and dropped if the object goes first. QML relays a
    // signal from another thread through an object of its own, and that relay
    // is never freed when the sender is deleted before it runs.
    void emitOnOwnThread(std::function<void()> fn);
};
