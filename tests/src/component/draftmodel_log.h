#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orv::test {

// Collects every message Qt logs while it lives, debug lines included, and
// passes none on.
class DebugLineLog {
public:
    DebugLineLog() { m_previous = qInstallMessageHandler(&DebugLineLog::handler); }
    ~DebugLineLog()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        lines().clear();
    }
    DebugLineLog(const DebugLineLog&) = delete;
    DebugLineLog& operator=(const DebugLineLog&) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    int count(const QString& start) const
    {
        int n = 0;
        for (const QString& line : messages())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        lines() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace orv::test
