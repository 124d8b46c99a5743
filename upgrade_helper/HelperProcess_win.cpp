#include "HelperProcess.h"
#include "WinText.h"

#include <windows.h>
#include <shellapi.h>

namespace orv::upgrade {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A drive letter, a colon and a separator; or a root name: a UNC server
// ("\\server\share") or a device prefix ("\\?\", "\\.\").
bool isAbsolutePath(const std::string& path)
{
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && isSeparator(path[2]))
        return true;
    return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

HANDLE asHandle(void* handle) { return static_cast<HANDLE>(handle); }

} // namespace

uint32_t getLastError() { return uint32_t(GetLastError()); }
void setLastError(uint32_t code) { SetLastError(DWORD(code)); }

bool ProcessHandle::isValid() const { return m_handle != nullptr; }

ProcessHandle::~ProcessHandle() { close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept { *this = std::move(other); }

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

void ProcessHandle::close()
{
    if (m_handle) {
        const DWORD kept = GetLastError();
        CloseHandle(asHandle(m_handle));
        SetLastError(kept);
        m_handle = nullptr;
    }
}

ProcessHandle openProcess(uint32_t pid)
{
    ProcessHandle handle;
    handle.m_handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    return handle;
}

WaitResult waitForProcess(ProcessHandle& process, int64_t timeoutMs)
{
    if (!process.isValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WaitResult::Failed;
    }
    const DWORD limit = timeoutMs < 0 ? INFINITE : DWORD(timeoutMs >= INFINITE ? INFINITE - 1 : timeoutMs);
    switch (WaitForSingleObject(asHandle(process.m_handle), limit)) {
    case WAIT_OBJECT_0:
        return WaitResult::Signaled;
    case WAIT_TIMEOUT:
        return WaitResult::TimedOut;
    default:
        return WaitResult::Failed;
    }
}

bool getExitCodeProcess(const ProcessHandle& process, uint32_t& exitCode)
{
    DWORD code = 0;
    if (!process.isValid() || !GetExitCodeProcess(asHandle(process.m_handle), &code))
        return false;
    exitCode = uint32_t(code);
    return true;
}

bool PinnedFile::isValid() const { return m_file != nullptr; }

PinnedFile::~PinnedFile()
{
    if (m_file)
        CloseHandle(asHandle(m_file));
}

PinnedFile::PinnedFile(PinnedFile&& other) noexcept { *this = std::move(other); }

PinnedFile& PinnedFile::operator=(PinnedFile&& other) noexcept
{
    if (this != &other) {
        if (m_file)
            CloseHandle(asHandle(m_file));
        m_file = other.m_file;
        m_path = std::move(other.m_path);
        other.m_file = nullptr;
    }
    return *this;
}

PinnedFile pinFile(const std::string& path)
{
    PinnedFile pinned;
    const std::wstring wide = widen(path);
    // Others may read and run it, not change, replace or delete it.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return pinned;
    pinned.m_file = file;
    pinned.m_path = path;
    return pinned;
}

ProcessHandle shellExecuteOpen(const PinnedFile& file, const std::string& parameters,
                               const std::string& directory)
{
    ProcessHandle handle;
    if (!file.isValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    const std::wstring path = widen(file.path());
    const std::wstring arguments = widen(parameters);
    const std::wstring folder = widen(directory);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = nullptr;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = arguments.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return handle;
    if (!info.hProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    handle.m_handle = info.hProcess;
    return handle;
}

bool createProcess(const std::string& applicationName, const std::string& commandLine,
                   const std::string& directory)
{
    const std::wstring application = widen(applicationName);
    std::wstring line = widen(commandLine); // CreateProcessW may write into it
    const std::wstring folder = widen(directory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

bool moveFileReplace(const std::string& source, const std::string& target)
{
    return MoveFileExW(widen(source).c_str(), widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
}

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr)
        && written == DWORD(bytes.size()) && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok)
        SetLastError(error ? error : ERROR_WRITE_FAULT);
    return ok;
}

void appendToFile(const std::string& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool isAbsoluteRegularFile(const std::string& path)
{
    if (!isAbsolutePath(path))
        return false;
    // Opened with no access rights: links are followed and a folder opens
    // too (backup semantics), so its attributes tell it apart.
    const HANDLE file = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    return regular;
}

std::string folderOf(const std::string& path)
{
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return {};
    // "C:\setup.exe" lies in "C:\", not in the drive's current folder "C:".
    if (separator == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, separator);
}

std::string childPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return isSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

void localTimeNow(struct tm& local, int& milliseconds)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    local = {};
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    milliseconds = now.wMilliseconds;
}

uint32_t currentProcessId() { return uint32_t(GetCurrentProcessId()); }

} // namespace orv::upgrade
