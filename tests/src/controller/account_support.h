// Shared pieces of the account controller tests: a recorder of a callable's
// signals and a capture of every log message of the process.
#pragma once

#include "component/Network.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtCore/qtestsupport_core.h>

#include <functional>

namespace orv::test::account {

inline constexpr int kDeadlineMs = 60000;

// The signals one callable received, in order, as short texts:
// "start", "success", "error", "cache", "finish".
class CallableLog : public QObject {
public:
    CallableLog()
    {
        QObject::connect(&callable, &NetworkCallable::start, this, [this] { add("start"); });
        QObject::connect(&callable, &NetworkCallable::success, this, [this](const QString& result) {
            QMutexLocker lock(&m_mutex);
            m_result = result;
            m_events << "success";
        });
        QObject::connect(&callable, &NetworkCallable::error, this,
                         [this](int status, const QString& text, const QString& result) {
                             QMutexLocker lock(&m_mutex);
                             m_status = status;
                             m_errorText = text;
                             m_result = result;
                             m_events << "error";
                         });
        QObject::connect(&callable, &NetworkCallable::cache, this, [this](const QString&) { add("cache"); });
        QObject::connect(&callable, &NetworkCallable::finish, this, [this] { add("finish"); });
    }

    // Waits until the given event arrived (by default the last one a
    // request sends).
    bool waitFor(const QString& event = QStringLiteral("finish"), int deadlineMs = kDeadlineMs)
    {
        return QTest::qWaitFor([&] { return events().contains(event); }, deadlineMs);
    }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QString result() const
    {
        QMutexLocker lock(&m_mutex);
        return m_result;
    }
    int status() const
    {
        QMutexLocker lock(&m_mutex);
        return m_status;
    }
    QString errorText() const
    {
        QMutexLocker lock(&m_mutex);
        return m_errorText;
    }

    NetworkCallable callable;

private:
    void add(const char* event)
    {
        QMutexLocker lock(&m_mutex);
        m_events << QString::fromLatin1(event);
    }

    mutable QMutex m_mutex;
    QStringList m_events;
    QString m_result;
    QString m_errorText;
    int m_status = 0;
};

// Every message of the process while it lives, passed on to the handler
// that was installed before.
class LogCapture {
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        current() = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return m_lines;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    bool waitFor(const QString& text, int deadlineMs = kDeadlineMs) const
    {
        return QTest::qWaitFor([&] { return contains(text); }, deadlineMs);
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (LogCapture* c = current()) {
                c->m_lines << text;
                previous = c->m_previous;
            }
        }
        if (previous)
            previous(type, context, text);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace orv::test::account
