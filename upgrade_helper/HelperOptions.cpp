#include "HelperOptions.h"

#include <map>

namespace orv::upgrade {

bool parseUnsigned32(const std::string& text, uint32_t& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        magnitude = magnitude * 10 + uint64_t(text[i] - '0');
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (digits == 0)
        return false;
    // A negated unsigned long wraps, as the C library's conversion gives it.
    value = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    return true;
}

bool parseArguments(const std::vector<std::string>& entries, HelperOptions& options)
{
    if (entries.size() != size_t(kArgumentEntryCount))
        return false;

    std::map<std::string, std::string> values;
    for (size_t i = 1; i + 1 < entries.size(); i += 2)
        values[entries[i]] = entries[i + 1];

    const auto take = [&values](const char* name, std::string& field) {
        const auto it = values.find(name);
        if (it == values.end())
            return false;
        field = it->second;
        return true;
    };

    std::string pidText;
    if (!take("--parent-pid", pidText))
        return false;
    const bool pidRead = parseUnsigned32(pidText, options.parentPid);
    if (!pidRead)
        options.parentPid = 0;
    if (!take("--installer", options.installerPath) || !take("--application", options.applicationPath)
        || !take("--status-file", options.statusFilePath) || !take("--log-file", options.logFilePath)
        || !take("--session-id", options.sessionId))
        return false;

    return pidRead && options.parentPid != 0 && !options.installerPath.empty()
        && !options.applicationPath.empty() && !options.statusFilePath.empty()
        && !options.logFilePath.empty() && !options.sessionId.empty();
}

} // namespace orv::upgrade
