#pragma once

#include "common/Single.h"

#include <QFile>
#include <QStringList>

#include <cstdint>

class TaskQueueThread;

// The engine log: one daily file per draft, "yyyy-MM-dd.log" in the folder
// given to open(). Lines are kept in memory and written in batches of more
// than 100, or at flush(). Every file operation runs on the log thread, so
// callers never wait for the disk; the calls may come from any thread.
class LoggerManager : public Single<LoggerManager> {
public:
    static constexpr int kBatchLines = 100;
    static constexpr int64_t kFlushIntervalMs = 10000;

    void onInit() override;

    // Starts a file for today in folder; an open file stays as it is.
    void open(const QString& folder);
    void write(const QString& line);
    // Writes the pending lines to the open file, or drops them when none is.
    void flush();
    // Closes the file; lines not flushed before are dropped.
    void close();

protected:
    LoggerManager() = default;
    ~LoggerManager() override = default;
    friend class Single<LoggerManager>;

    TaskQueueThread* logThread() const { return m_thread; }

private:
    void openOnLogThread(const QString& folder);
    void writeOnLogThread(const QString& line);
    void flushOnLogThread();
    void closeOnLogThread();

    TaskQueueThread* m_thread = nullptr;
    QFile m_file;
    QStringList m_pending;
    int64_t m_flushStamp = 0;
};
