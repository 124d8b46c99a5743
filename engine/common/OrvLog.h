#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Writes one line to the engine log: formatted on the calling thread, handed
// to the log thread, never waiting for the disk. With echo the message also
// goes to the Qt message log at info level.
void OrvLog(const char* function, int line, const QString& message, bool echo = true);

// "[MM-dd hh:mm:ss][thread][function line] message\n"; a null function
// leaves its field empty.
QString formatOrvLogLine(const QDateTime& time, uint32_t threadId, const char* function, int line,
                         const QString& message);
