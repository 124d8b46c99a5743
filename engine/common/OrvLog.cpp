#include "OrvLog.h"

#include "LoggerManager.h"
#include "thread_facts.h"

#include <QDebug>

QString formatOrvLogLine(const QDateTime& time, uint32_t threadId, const char* function, int line,
                         const QString& message)
{
    // One multi-argument call, so '%' in a message is never taken as a marker.
    return QStringLiteral("[%1][%2][%3 %4] %5\n")
        .arg(time.toString(QStringLiteral("MM-dd hh:mm:ss")), QString::number(threadId),
             function ? QString::fromUtf8(function) : QString(), QString::number(line), message);
}

void OrvLog(const char* function, int line, const QString& message, bool echo)
{
    const QString text = formatOrvLogLine(QDateTime::currentDateTime(), orv::platform::GetCurrentThreadId(),
                                          function, line, message);
    if (echo)
        qInfo().noquote() << "[OrvLog]" << message;
    LoggerManager::getInstance()->write(text);
}
