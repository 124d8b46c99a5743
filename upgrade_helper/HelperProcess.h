#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The few system calls the helper makes, in the shape the helper's sequence
// is written against (a thread-wide last error, process handles, one wait
// with a time limit, a shell start and a plain process creation). The Linux
// implementation is HelperProcess_linux.cpp.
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

    bool isValid() const { return m_pid > 0; }
    void close();

private:
    friend ProcessHandle openProcess(uint32_t pid);
    friend ProcessHandle shellExecuteOpen(const PinnedFile&, const std::string&, const std::string&);
    friend WaitResult waitForProcess(ProcessHandle&, int64_t);
    friend bool getExitCodeProcess(const ProcessHandle&, uint32_t&);

    int m_pid = 0;
    int m_pidFd = -1;     // a pidfd when the kernel offers one
    bool m_child = false; // started by us: reaped by the wait
    bool m_exited = false;
    int m_waitStatus = 0;
};

// A file's bytes held from their signature check to their run, so what
// runs is what was checked, whatever happens to the file meanwhile. Here a
// sealed in-memory copy; the Windows form keeps the file open without write
// or delete sharing.
class PinnedFile {
public:
    PinnedFile() = default;
    ~PinnedFile();
    PinnedFile(PinnedFile&& other) noexcept;
    PinnedFile& operator=(PinnedFile&& other) noexcept;
    PinnedFile(const PinnedFile&) = delete;
    PinnedFile& operator=(const PinnedFile&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // Reads from the start of the copy; the caller owns the descriptor.
    int openForReading() const;
    const std::string& path() const { return m_path; }

private:
    friend PinnedFile pinFile(const std::string&);
    friend ProcessHandle shellExecuteOpen(const PinnedFile&, const std::string&, const std::string&);
    int m_fd = -1;
    std::string m_path;
};

// Copies the regular file at `path` into a sealed copy; invalid (last error
// set) when it cannot be read or copied.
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

// Splits a command line by the Windows rules: white space separates entries
// outside double quotes; 2n backslashes before a quote give n and the quote
// toggles quoting, 2n+1 give n and a literal quote; "" inside quotes is a
// literal quote.
std::vector<std::string> commandLineToArgv(const std::string& commandLine);

// Replaces `target` by `source` in one step and makes the change durable.
bool moveFileReplace(const std::string& source, const std::string& target);

// The helper's own process id.
uint32_t currentProcessId();

} // namespace orv::upgrade
