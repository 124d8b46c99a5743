#include "LoggerManager.h"

#include "TaskQueueThread.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

void LoggerManager::onInit()
{
    m_thread = new TaskQueueThread("Orv-Engine-Draft-Log-Thread");
}

void LoggerManager::open(const QString& folder)
{
    m_thread->post([this, folder] { openOnLogThread(folder); });
}

void LoggerManager::write(const QString& line)
{
    m_thread->post([this, line] { writeOnLogThread(line); });
}

void LoggerManager::flush()
{
    if (!m_thread->isCurrentThread()) {
        m_thread->post([this] { flushOnLogThread(); });
        return;
    }
    flushOnLogThread();
}

void LoggerManager::close()
{
    m_thread->post([this] { closeOnLogThread(); });
}

void LoggerManager::openOnLogThread(const QString& folder)
{
    Q_ASSERT(m_thread->isCurrentThread());
    if (m_file.isOpen())
        return;
    QDir().mkpath(folder);
    const QString name = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    m_file.setFileName(QDir(folder).absoluteFilePath(name));
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void LoggerManager::writeOnLogThread(const QString& line)
{
    Q_ASSERT(m_thread->isCurrentThread());
    m_pending.append(line);
    if (m_file.isOpen() && m_pending.size() > kBatchLines &&
        m_flushStamp + kFlushIntervalMs < QDateTime::currentMSecsSinceEpoch())
        flushOnLogThread();
}

void LoggerManager::flushOnLogThread()
{
    Q_ASSERT(m_thread->isCurrentThread());
    if (m_file.isOpen()) {
        for (const QString& line : std::as_const(m_pending))
            m_file.write(line.toUtf8());
        m_file.flush();
    }
    m_pending.clear();
}

void LoggerManager::closeOnLogThread()
{
    Q_ASSERT(m_thread->isCurrentThread());
    if (m_file.isOpen())
        m_file.close();
    m_pending.clear();
}
