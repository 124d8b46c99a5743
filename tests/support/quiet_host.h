#pragma once

// Hosts of an engine view for tests that only need the view to run.
#include "OrvPaintCallback.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::test {

// A host that answers the view's questions and drops its messages; posted
// functions run on the GUI thread. Tests derive it for the notices they check.
class QuietHost : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return false; }
};

// A quiet host that keeps the lines its derived notices record, from any
// thread, oldest first.
class LoggingHost : public QuietHost {
public:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << line;
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

} // namespace orv::test
