#pragma once

#include <QObject>

#include <functional>

namespace orv::app {

// The process-wide cloud draft synchronisation manager. It belongs to the
// GUI thread; the cloud draft records the database reads make are its
// children. For now it only creates the database and runs work on the GUI
// thread.
class CloudDraftImplManager : public QObject {
    Q_OBJECT

public:
    // Created and initialised by the first call, on the GUI thread: a first
    // call from another thread has the GUI thread do it and waits. Null only
    // when the GUI thread can no longer run it.
    static CloudDraftImplManager* instance();

    // True on the thread of the application object, and anywhere while no
    // application object exists.
    static bool isMainThread();
    // On the GUI thread runs function at once; elsewhere queues it to the
    // application object and returns without waiting.
    static void runOnMainThread(std::function<void()> function);
    // Runs function on the GUI thread and returns after it has run. On the
    // GUI thread it runs at once, so it never waits for itself. False when
    // the function was dropped without running (the application is going
    // away).
    static bool runOnMainThreadAndWait(std::function<void()> function);

    // Opens the database, creates its tables and indexes and brings an
    // older file up to date. True when the database is ready to use.
    bool initDatabase();

private:
    explicit CloudDraftImplManager(QObject* parent = nullptr);
    void init();
};

} // namespace orv::app
