#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::upgrade {

// What the main program tells the helper on its command line.
struct HelperOptions {
    uint32_t parentPid = 0;
    std::string installerPath;
    std::string applicationPath;
    std::string statusFilePath;
    std::string logFilePath;
    std::string sessionId;
};

// The program path and six name-value pairs.
inline constexpr int kArgumentEntryCount = 13;

// Fills `options` from the entries. Fields copied before a failure stay
// filled, so the error can still be logged and reported where asked.
bool parseArguments(const std::vector<std::string>& entries, HelperOptions& options);

// Reads an unsigned 32-bit decimal the way the C library's unsigned-long
// conversion does on a 32-bit long: leading white space, an optional sign,
// digits up to the first non-digit. False when there are no digits or the
// magnitude exceeds 4294967295.
bool parseUnsigned32(const std::string& text, uint32_t& value);

} // namespace orv::upgrade
