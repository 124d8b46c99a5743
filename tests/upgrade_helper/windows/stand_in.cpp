// Windows programs that stand in for the main program, the installer and the
// restarted program in the update helper's runs under Wine. One source, three
// roles (STAND_IN_ROLE); each reports what it was asked through files beside
// itself, and the installer does what files beside it say.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Each role uses some of these.
namespace {

std::wstring ownFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path, n);
    return self.substr(0, self.find_last_of(L"\\/"));
}

[[maybe_unused]] std::wstring besideSelf(const wchar_t* name) { return ownFolder() + L"\\" + name; }

[[maybe_unused]] bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

[[maybe_unused]] std::string readText(const std::wstring& path)
{
    std::string text;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Written whole under a temporary name, then moved in place: the test never
// reads half a report.
[[maybe_unused]] void writeReport(const std::wstring& path, const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    const std::wstring temporary = path + L".tmp";
    if (FILE* f = _wfopen(temporary.c_str(), L"wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

[[maybe_unused]] std::wstring currentFolder()
{
    wchar_t folder[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder, n);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
#if STAND_IN_ROLE == 1
    // The main program: tells its process id, then runs until the test
    // releases it (or two minutes pass).
    if (argc < 3)
        return 2;
    writeReport(argv[1], std::to_wstring(GetCurrentProcessId()));
    for (int i = 0; i < 120000 / 20 && !exists(argv[2]); ++i)
        Sleep(20);
    return 0;
#elif STAND_IN_ROLE == 2
    // The installer: records its command line and folder, removes what it is
    // told to, and ends with the exit code it is told.
    writeReport(besideSelf(L"installer-call.txt"), std::wstring(GetCommandLineW()) + L"\n" + currentFolder());
    const std::string removes = readText(besideSelf(L"installer-removes.txt"));
    if (!removes.empty())
        DeleteFileA(removes.c_str());
    const std::string code = readText(besideSelf(L"installer-exit.txt"));
    return code.empty() ? 0 : std::atoi(code.c_str());
#else
    // The restarted program: records that it started, with its command line.
    writeReport(besideSelf(L"application-started.txt"), std::wstring(GetCommandLineW()) + L"\n" + currentFolder());
    return 0;
#endif
}
