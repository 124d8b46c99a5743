#include "HelperProcess.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv::upgrade {

namespace {
thread_local uint32_t t_lastError = 0;

int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int openPidFd(int pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// "." for a bare file name: the folder a process or a directory handle can use.
std::string folderOrDot(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void closeRange(unsigned first, unsigned last)
{
    if (first > last)
        return;
#ifdef SYS_close_range
    if (syscall(SYS_close_range, first, last, 0u) == 0)
        return;
#endif
    const long max = sysconf(_SC_OPEN_MAX);
    const unsigned end = max > 0 && max < 65536 ? unsigned(max) : 65536u;
    for (unsigned fd = first; fd <= last && fd < end; ++fd)
        ::close(int(fd));
}

// Closes every descriptor above the standard streams but `keepA` and
// `keepB` (-1: none) in a forked child; only calls that are safe after fork.
void closeInheritedDescriptors(int keepA, int keepB)
{
    int low = keepA < keepB ? keepA : keepB;
    int high = keepA < keepB ? keepB : keepA;
    unsigned next = 3;
    for (const int keep : {low, high}) {
        if (keep < int(next))
            continue;
        closeRange(next, unsigned(keep) - 1);
        next = unsigned(keep) + 1;
    }
    closeRange(next, ~0u);
}

std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Forks and execs; the child reports a failed exec through a close-on-exec
// pipe, so the caller learns of it as a failed start. With `execFd` >= 0 the
// child runs that descriptor's file and `file` is unused. Returns the
// child's pid, or 0 with the last error set.
int spawn(const char* file, char* const* argv, const char* directory, bool detach, int execFd = -1)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        setLastError(uint32_t(errno));
        return 0;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        setLastError(uint32_t(errno));
        ::close(report[0]);
        ::close(report[1]);
        return 0;
    }
    if (pid == 0) {
        closeInheritedDescriptors(report[1], execFd);
        if (detach)
            setsid();
        int error = 0;
        if (directory[0] != '\0' && chdir(directory) != 0)
            error = errno;
        if (error == 0 && execFd >= 0) {
            // A script's interpreter opens the copy through /dev/fd, so the
            // descriptor must survive the exec.
            fcntl(execFd, F_SETFD, 0);
            syscall(SYS_execveat, execFd, "", argv, environ, AT_EMPTY_PATH);
            error = errno;
        } else if (error == 0) {
            execve(file, argv, environ);
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    ::close(report[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == ssize_t(sizeof childError)) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        setLastError(uint32_t(childError));
        return 0;
    }
    return pid;
}
} // namespace

uint32_t getLastError() { return t_lastError; }
void setLastError(uint32_t code) { t_lastError = code; }

bool ProcessHandle::isValid() const { return m_pid > 0; }

ProcessHandle::~ProcessHandle() { close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept { *this = std::move(other); }

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_pid = other.m_pid;
        m_pidFd = other.m_pidFd;
        m_child = other.m_child;
        m_exited = other.m_exited;
        m_waitStatus = other.m_waitStatus;
        other.m_pid = 0;
        other.m_pidFd = -1;
    }
    return *this;
}

void ProcessHandle::close()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
    m_pid = 0;
}

ProcessHandle openProcess(uint32_t pid)
{
    ProcessHandle handle;
    if (pid == 0 || pid > uint32_t(INT_MAX)) {
        setLastError(ESRCH);
        return handle;
    }
    const int fd = openPidFd(int(pid));
    if (fd >= 0) {
        handle.m_pid = int(pid);
        handle.m_pidFd = fd;
        return handle;
    }
    if (errno != ENOSYS) {
        setLastError(uint32_t(errno));
        return handle;
    }
    // Older kernels: the pid is watched by probing it.
    if (kill(pid_t(pid), 0) != 0 && errno != EPERM) {
        setLastError(uint32_t(errno));
        return handle;
    }
    handle.m_pid = int(pid);
    return handle;
}

WaitResult waitForProcess(ProcessHandle& process, int64_t timeoutMs)
{
    if (!process.isValid()) {
        setLastError(EBADF);
        return WaitResult::Failed;
    }
    if (process.m_exited)
        return WaitResult::Signaled;
    const int64_t deadline = timeoutMs < 0 ? INT64_MAX : monotonicMs() + timeoutMs;
    const auto remaining = [deadline] {
        if (deadline == INT64_MAX)
            return -1;
        const int64_t left = deadline - monotonicMs();
        return left <= 0 ? 0 : int(left > INT_MAX ? INT_MAX : left);
    };

    if (process.m_child) {
        if (timeoutMs >= 0 && process.m_pidFd < 0) {
            setLastError(EINVAL);
            return WaitResult::Failed;
        }
        if (timeoutMs < 0 || process.m_pidFd < 0) {
            int status = 0;
            pid_t got;
            while ((got = waitpid(process.m_pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (got != process.m_pid) {
                setLastError(uint32_t(errno));
                return WaitResult::Failed;
            }
            process.m_exited = true;
            process.m_waitStatus = status;
            return WaitResult::Signaled;
        }
    }

    if (process.m_pidFd >= 0) {
        for (;;) {
            pollfd p{process.m_pidFd, POLLIN, 0};
            const int wait = remaining();
            const int n = poll(&p, 1, wait);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                setLastError(uint32_t(errno));
                return WaitResult::Failed;
            }
            if (n == 0) {
                if (wait == 0)
                    return WaitResult::TimedOut;
                continue;
            }
            break;
        }
        if (process.m_child) {
            int status = 0;
            pid_t got;
            while ((got = waitpid(process.m_pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (got != process.m_pid) {
                setLastError(uint32_t(errno));
                return WaitResult::Failed;
            }
            process.m_waitStatus = status;
        }
        process.m_exited = true;
        return WaitResult::Signaled;
    }

    // No pidfd: probe the pid until it is gone.
    for (;;) {
        if (kill(pid_t(process.m_pid), 0) != 0 && errno == ESRCH) {
            process.m_exited = true;
            return WaitResult::Signaled;
        }
        const int left = remaining();
        if (left == 0)
            return WaitResult::TimedOut;
        pollfd none{-1, 0, 0};
        poll(&none, 0, left < 0 || left > 50 ? 50 : left);
    }
}

bool getExitCodeProcess(const ProcessHandle& process, uint32_t& exitCode)
{
    if (!process.m_child || !process.m_exited) {
        setLastError(EINVAL);
        return false;
    }
    if (WIFEXITED(process.m_waitStatus)) {
        exitCode = uint32_t(WEXITSTATUS(process.m_waitStatus));
        return true;
    }
    if (WIFSIGNALED(process.m_waitStatus)) {
        exitCode = 128u + uint32_t(WTERMSIG(process.m_waitStatus));
        return true;
    }
    setLastError(EINVAL);
    return false;
}

bool PinnedFile::isValid() const { return m_fd >= 0; }

PinnedFile::~PinnedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PinnedFile::PinnedFile(PinnedFile&& other) noexcept { *this = std::move(other); }

PinnedFile& PinnedFile::operator=(PinnedFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

int PinnedFile::openForReading() const
{
    if (m_fd < 0) {
        setLastError(EBADF);
        return -1;
    }
    // A fresh open description: its own offset, independent of the pin.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        setLastError(uint32_t(errno));
    return fd;
}

PinnedFile pinFile(const std::string& path)
{
    PinnedFile pinned;
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        setLastError(uint32_t(errno));
        return pinned;
    }
    struct stat info {};
    const int copy = fstat(source, &info) == 0 && S_ISREG(info.st_mode)
        ? memfd_create("orvina-installer", MFD_CLOEXEC | MFD_ALLOW_SEALING)
        : (errno = EINVAL, -1);
    int error = copy < 0 ? errno : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = ::write(copy, buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0)
                done += put;
        }
    }
    ::close(source);
    // The copy may run only as the file itself could.
    if (error == 0 && fchmod(copy, info.st_mode & 0777) != 0)
        error = errno;
    if (error == 0
        && fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        error = errno;
    if (error != 0) {
        if (copy >= 0)
            ::close(copy);
        setLastError(uint32_t(error));
        return pinned;
    }
    pinned.m_fd = copy;
    pinned.m_path = path;
    return pinned;
}

ProcessHandle shellExecuteOpen(const PinnedFile& file, const std::string& parameters,
                               const std::string& directory)
{
    ProcessHandle handle;
    if (!file.isValid()) {
        setLastError(EBADF);
        return handle;
    }
    std::vector<std::string> args{file.path()};
    for (auto& a : commandLineToArgv(parameters))
        args.push_back(std::move(a));
    const std::string folder = directory.empty() ? folderOrDot(file.path()) : directory;
    const auto argv = argvOf(args);
    const int pid = spawn(file.path().c_str(), argv.data(), folder.c_str(), false, file.m_fd);
    if (pid <= 0)
        return handle;
    handle.m_pid = pid;
    handle.m_child = true;
    handle.m_pidFd = openPidFd(pid);
    return handle;
}

bool createProcess(const std::string& applicationName, const std::string& commandLine,
                   const std::string& directory)
{
    auto args = commandLineToArgv(commandLine);
    if (args.empty())
        args.push_back(applicationName);
    const auto argv = argvOf(args);
    // The child is reparented when the helper exits; a second fork keeps it
    // from lingering as our zombie meanwhile.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        setLastError(uint32_t(errno));
        return false;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        setLastError(uint32_t(errno));
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        const int pid = spawn(applicationName.c_str(), argv.data(), directory.c_str(), true);
        const int error = pid > 0 ? 0 : int(getLastError());
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(0);
    }
    ::close(report[1]);
    int error = -1;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != ssize_t(sizeof error)) {
        setLastError(ECHILD);
        return false;
    }
    if (error != 0) {
        setLastError(uint32_t(error));
        return false;
    }
    return true;
}

std::vector<std::string> commandLineToArgv(const std::string& commandLine)
{
    std::vector<std::string> entries;
    size_t i = 0;
    const size_t n = commandLine.size();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && isSpace(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        std::string entry;
        bool quoted = false;
        while (i < n && (quoted || !isSpace(commandLine[i]))) {
            if (commandLine[i] == '\\') {
                size_t slashes = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    entry.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        entry.push_back('"');
                        ++i;
                    }
                } else {
                    entry.append(slashes, '\\');
                }
                continue;
            }
            if (commandLine[i] == '"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    entry.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            entry.push_back(commandLine[i++]);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool moveFileReplace(const std::string& source, const std::string& target)
{
    if (rename(source.c_str(), target.c_str()) != 0) {
        setLastError(uint32_t(errno));
        return false;
    }
    // Write-through: the new directory entry reaches the disk too.
    const int dir = ::open(folderOrDot(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setLastError(uint32_t(errno));
        return false;
    }
    size_t done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += size_t(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    if (error != 0) {
        setLastError(uint32_t(error));
        return false;
    }
    return true;
}

void appendToFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const ssize_t ignored = ::write(fd, bytes.data(), bytes.size());
    (void)ignored;
    ::close(fd);
}

bool isAbsoluteRegularFile(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        setLastError(uint32_t(errno));
        return false;
    }
    return S_ISREG(info.st_mode);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string childPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void localTimeNow(struct tm& local, int& milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    milliseconds = int(now.tv_nsec / 1000000);
}

uint32_t currentProcessId() { return uint32_t(getpid()); }

} // namespace orv::upgrade
