#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The few system calls the helper makes, in the shape the helper's sequence
// is written against (a thread-wide last error, process handles, one wait
// with a time limit, a shell start, a plain process creation and the file
// writes of the status and the log). Texts are UTF-8; the Windows
// implementation (HelperProcess_win.cpp) hands them to the wide Windows
// calls, the Linux one is HelperProcess_linux.cpp.
namespace orv::upgrade {

// The thread's last error: a system error number, a verification result or
// an exit code the sequence puts there before it reports.
uint32_t getLastError();
void setLastError(uint32_t code);

enum class WaitResult { Signaled, TimedOut, Failed };

class PinnedFile;

// A process the helper opened or started. Closed when it goes out of scope.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool isValid() const;
    void close();

private:
    friend ProcessHandle openProcess(uint32_t pid);
    friend ProcessHandle shellExecuteOpen(const PinnedFile&, const std::string&, const std::string&);
    friend WaitResult waitForProcess(ProcessHandle&, int64_t);
    friend bool getExitCodeProcess(const ProcessHandle&, uint32_t&);

#if defined(_WIN32)
    void* m_handle = nullptr; // the process HANDLE
#else
    int m_pid = 0;
    int m_pidFd = -1;     // a pidfd when the kernel offers one
    bool m_child = false; // started by us: reaped by the wait
    bool m_exited = false;
    int m_waitStatus = 0;
#endif
};

// A file's bytes held from their signature check to their run, so what
// runs is what was checked, whatever happens to the file meanwhile. On Linux
// a sealed in-memory copy; on Windows the file kept open without write or
// delete sharing.
class PinnedFile {
public:
    PinnedFile() = default;
    ~PinnedFile();
    PinnedFile(PinnedFile&& other) noexcept;
    PinnedFile& operator=(PinnedFile&& other) noexcept;
    PinnedFile(const PinnedFile&) = delete;
    PinnedFile& operator=(const PinnedFile&) = delete;

    bool isValid() const;
#if !defined(_WIN32)
    // Reads from the start of the copy; the caller owns the descriptor.
    int openForReading() const;
#endif
    const std::string& path() const { return m_path; }

private:
    friend PinnedFile pinFile(const std::string&);
    friend ProcessHandle shellExecuteOpen(const PinnedFile&, const std::string&, const std::string&);
#if defined(_WIN32)
    void* m_file = nullptr; // the file HANDLE
#else
    int m_fd = -1;
#endif
    std::string m_path;
};

// Pins the regular file at `path`; invalid (last error set) when it cannot
// be opened (or, on Linux, copied).
PinnedFile pinFile(const std::string& path);

// Opens a running process to wait for its end; invalid (last error set)
// when there is no such process.
ProcessHandle openProcess(uint32_t pid);

// Waits for the process to end; a negative time-out waits without limit.
WaitResult waitForProcess(ProcessHandle& process, int64_t timeoutMs);

// The exit code of an ended child. A child ended by a signal gives 128 plus
// the signal number, as a shell reports it. False when it cannot be read.
bool getExitCodeProcess(const ProcessHandle& process, uint32_t& exitCode);

// Starts the pinned file with `parameters` (one string, split by the
// Windows command-line rules) in `directory`, and keeps a handle to wait on.
// It runs exactly the pinned copy, under the original path as its program
// name. Invalid (last error set) when it could not be started.
ProcessHandle shellExecuteOpen(const PinnedFile& file, const std::string& parameters,
                               const std::string& directory);

// Starts `applicationName` detached with the entries of `commandLine` as its
// argument vector, in `directory`, with the helper's environment. No handle
// is kept and nothing is inherited but the standard streams.
bool createProcess(const std::string& applicationName, const std::string& commandLine,
                   const std::string& directory);

#if !defined(_WIN32)
// Splits a command line by the Windows rules: white space separates entries
// outside double quotes; 2n backslashes before a quote give n and the quote
// toggles quoting, 2n+1 give n and a literal quote; "" inside quotes is a
// literal quote. (Windows itself has CommandLineToArgvW.)
std::vector<std::string> commandLineToArgv(const std::string& commandLine);
#endif

// Replaces `target` by `source` in one step and makes the change durable.
bool moveFileReplace(const std::string& source, const std::string& target);

// Creates or truncates `path`, writes all of `bytes`, flushes them to the
// disk and closes it; the file is shared for reading only meanwhile. False
// with the last error set on any failure.
bool writeNewFile(const std::string& path, const std::string& bytes);

// Appends `bytes` in one write to `path`, created when missing and shared for
// reading, writing and deleting; failures are ignored.
void appendToFile(const std::string& path, const std::string& bytes);

// Whether the path is absolute in this platform's sense and names an
// existing regular file, links followed.
bool isAbsoluteRegularFile(const std::string& path);

// The folder part of a path (empty for a bare name) and a name inside a
// folder, with this platform's separators.
std::string folderOf(const std::string& path);
std::string childPath(const std::string& folder, const std::string& name);

// The local time now, and its milliseconds.
void localTimeNow(struct tm& local, int& milliseconds);

// The helper's own process id.
uint32_t currentProcessId();

} // namespace orv::upgrade
