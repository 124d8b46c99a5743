#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Pieces of the crash report files that crash-time code uses. Everything
// marked "crash-time" only formats into caller buffers and makes plain
// system calls: no allocation, no locks.
namespace orv::crash {

// Windows file time (100 ns steps since 1601-01-01 UTC) of a Unix time; the
// history file keeps that format.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;
constexpr std::uint64_t kFileTimeHour = 36000000000ULL;
std::uint64_t fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
// Crash-time: now as a file time.
std::uint64_t currentFileTime();

// The history records a count keeps: complete 8-byte records that are not
// zero and lie within the hour before now (both ends included). needsRewrite
// when one was dropped or a stray tail was found.
struct HistoryScan {
    QByteArray kept;
    int count = 0;
    bool needsRewrite = false;
};
HistoryScan scanFatalCrashHistory(const QByteArray& data, std::uint64_t now);

// Crash-time: "yyyyMMddHHmmss" of a Unix time at UTC+08:00 into out (15
// bytes with the terminator).
void formatUtc8Stamp(std::int64_t unixSeconds, char out[15]);

// Crash-time helpers.
bool writeAll(int fd, const char* data, std::size_t size);
bool writeText(int fd, const char* text);
// mkdir -p.
bool makeDirs(const char* path);
// Appends text to a terminated buffer of capacity cap; false when it did not fit.
bool appendText(char* buffer, std::size_t cap, const char* text);
void formatUnsigned(std::uint64_t value, char out[21]);
void formatHex(std::uint64_t value, int minDigits, char out[17]);

// Installation: notes the dump folder, the fixed tail of the dump names and
// the fixed lines of the information text, so a crash finds them ready.
void prepareReport();
// Crash-time: "<dump folder>/<time>_app..._build_<build><suffix>" into out,
// folder created; false when it does not fit or the folder cannot be made.
bool formatDumpPath(const char* suffix, char* out, std::size_t cap);

// The information text: lines 1-11 (program, system, engine) and 12-15
// (memory, screen, disk, device), each ending in CR LF.
QByteArray infoHeadText();
QByteArray infoTailText();
// Crash-time: the head prepared at installation (empty before).
const QByteArray& preparedInfoHead();

// Walks the stack once, so the unwinder's first-use set-up happens at
// installation and not inside a crash.
void warmUpStackWalk();

// The dump name: "<time>_app<version>_code<code>_eng_vc<vc>_vn<vn>_build_<build><suffix>".
QString dumpFileName(const QString& utc8Stamp, const QString& suffix);
// True for a file name the clean-up may remove: a name a dump set of ours
// carries, with the suffix "dmp" or "txt".
bool isReportFileName(const QString& fileName);

} // namespace orv::crash
