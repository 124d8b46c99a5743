#pragma once

#include "HelperOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::upgrade {

// Exit codes; each failure names its step.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitInvalidArguments = 10,
    kExitParentOpenFailed = 12,
    kExitStatusWriteFailed = 13,
    kExitParentWaitFailed = 14,
    kExitInstallerSignatureInvalid = 15,
    kExitInstallerStartFailed = 16,
    kExitInstallerWaitFailed = 17,
    kExitInstallerFailed = 18,
    kExitApplicationSignatureInvalid = 19,
    kExitApplicationStartFailed = 20,
    kExitParentExitTimedOut = 21,
};

// How long the main program has to exit once READY is written.
inline constexpr int64_t kParentExitTimeoutMs = 60000;
// Tests only: a shorter wait for the main program, in milliseconds.
inline constexpr char kParentTimeoutTestVariable[] = "ORV_TEST_UPGRADE_PARENT_WAIT_MS";

// The switches the installer runs with; the quoted log path follows.
inline constexpr char kInstallerSwitches[] = "/SILENT /NOCLOSEAPPLICATIONS /NORESTART /NOSTART /LOG=";

std::string quotePath(const std::string& text);

// The helper's one run: waits for the main program, installs, restarts it,
// and reports every step to the status and log files.
class UpgradeHelper {
public:
    // The whole sequence; returns the exit code.
    int run(const std::vector<std::string>& entries);

    const HelperOptions& options() const { return m_options; }
    void setOptions(const HelperOptions& options) { m_options = options; }

    // Replaces the status file with one line through a temporary beside it.
    bool writeStatus(const std::string& text) const;
    // Appends one prefixed line to the log file; failures are ignored.
    void writeLog(const std::string& text) const;
    // Logs the failure with the last error, writes "ERROR:<code>" and
    // returns the code.
    int reportError(int code, const std::string& message) const;
    // The prefix of a log line at the given local time and milliseconds.
    std::string logPrefix(const struct tm& localTime, int milliseconds) const;
    // "installer.log" beside the helper's log file.
    std::string installerLogPath() const;
    bool startApplication() const;

private:
    int64_t parentTimeoutMs() const;

    HelperOptions m_options;
};

} // namespace orv::upgrade
