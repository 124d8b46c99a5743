#include "helper/MainThread.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>

MainThread::MainThread(QObject* context)
    : QObject(nullptr)
    , m_context(context)
    , m_noContext(context == nullptr)
{
    // A queued call carries its argument through the meta-type system.
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    QThread* guiThread = QCoreApplication::instance()->thread();
    if (thread() != guiThread)
        moveToThread(guiThread);
}

std::shared_ptr<MainThread> MainThread::createShared(QObject* context)
{
    return std::shared_ptr<MainThread>(new MainThread(context), [](MainThread* d) {
        // A call still queued when the application object goes is freed with
        // its event queue, under the lock a deleteLater would wait for.
        if (QCoreApplication::instance())
            d->deleteLater();
        else
            delete d;
    });
}

void MainThread::post(std::function<void()> function)
{
    if (!QCoreApplication::instance()) {
        qWarning("MainThread::post without an application object; call dropped");
        return;
    }
    std::shared_ptr<MainThread> dispatcher = createShared(nullptr);
    MainThread* target = dispatcher.get();
    // The queued call holds the dispatcher, so its deleteLater is posted only
    // once the call has run (or was dropped). Posted from here, it could be
    // delivered first by a flush of deferred deletes alone, taking the queued
    // call with it.
    std::function<void()> call = [keep = std::move(dispatcher), function = std::move(function)] { function(); };
    if (!QMetaObject::invokeMethod(target, "mainThreadSlot", Qt::AutoConnection,
                                   Q_ARG(std::function<void()>, std::move(call))))
        qWarning("MainThread::post could not reach the GUI thread; call dropped");
}

void MainThread::mainThreadSlot(std::function<void()> func)
{
    if (m_noContext || m_context)
        func();
    func = nullptr;
}
