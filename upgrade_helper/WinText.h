#pragma once
// UTF-8 and UTF-16 for the helper's Windows form: its texts are UTF-8 and
// each wide Windows call gets them converted. A text that is not valid in
// its encoding converts to an empty one, which every caller refuses.

#include <windows.h>

#include <string>

namespace orv::upgrade {

inline std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

inline std::string narrow(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, bytes.data(), n, nullptr, nullptr);
    bytes.resize(size_t(n) - 1);
    return bytes;
}

} // namespace orv::upgrade
