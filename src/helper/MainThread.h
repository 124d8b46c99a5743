#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Runs plain functions on the GUI thread. Background tasks use it to hand
// their results to objects that QML reads.
class MainThread : public QObject {
    Q_OBJECT

public:
    // Runs function on the GUI thread: at once when called there, otherwise
    // queued behind what was posted before. Callable from any thread.
    static void post(std::function<void()> function);

private:
    explicit MainThread(QObject* context = nullptr);

    // The dispatcher is deleted through deleteLater once the last holder
    // lets go: the call queued to it holds it until it has run.
    static std::shared_ptr<MainThread> createShared(QObject* context);

private slots:
    void mainThreadSlot(std::function<void()> func);

private:
    QPointer<QObject> m_context;
    bool m_noContext = true;
};
