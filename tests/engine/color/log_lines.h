#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The Qt log lines written while it lives (a fresh list for each one).
class LogLines {
public:
    LogLines()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }
    static bool contains(const QString& text)
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    static int count(const QString& text)
    {
        int n = 0;
        for (const QString& line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    static std::string text() { return lines().join(QLatin1Char('\n')).toStdString(); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines << msg;
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
};
