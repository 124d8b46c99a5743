#include "UpgradeHelper.h"

#include "HelperProcess.h"
#include "SignatureCheck.h"

#include <cstdio>
#include <cstdlib>

namespace orv::upgrade {

std::string quotePath(const std::string& text) { return "\"" + text + "\""; }

bool UpgradeHelper::writeStatus(const std::string& text) const
{
    const std::string temporary = m_options.statusFilePath + ".tmp";
    return writeNewFile(temporary, text + "\r\n") && moveFileReplace(temporary, m_options.statusFilePath);
}

std::string UpgradeHelper::logPrefix(const struct tm& t, int milliseconds) const
{
    char fixed[96];
    std::snprintf(fixed, sizeof fixed, "%04u-%02u-%02u %02u:%02u:%02u.%03u pid=%lu session=",
                  unsigned(t.tm_year + 1900), unsigned(t.tm_mon + 1), unsigned(t.tm_mday),
                  unsigned(t.tm_hour), unsigned(t.tm_min), unsigned(t.tm_sec), unsigned(milliseconds),
                  static_cast<unsigned long>(currentProcessId()));
    // The session id is appended whole, however long the caller made it.
    return std::string(fixed) + m_options.sessionId + " ";
}

void UpgradeHelper::writeLog(const std::string& text) const
{
    if (m_options.logFilePath.empty())
        return;
    const uint32_t keptError = getLastError();
    struct tm local {};
    int milliseconds = 0;
    localTimeNow(local, milliseconds);
    appendToFile(m_options.logFilePath, logPrefix(local, milliseconds) + text + "\r\n");
    setLastError(keptError);
}

int UpgradeHelper::reportError(int code, const std::string& message) const
{
    const uint32_t lastError = getLastError();
    writeLog("state=error code=" + std::to_string(code) + " message=" + message
             + " winError=" + std::to_string(lastError));
    if (!m_options.statusFilePath.empty())
        writeStatus("ERROR:" + std::to_string(code));
    return code;
}

std::string UpgradeHelper::installerLogPath() const
{
    return childPath(folderOf(m_options.logFilePath), "installer.log");
}

bool UpgradeHelper::startApplication() const
{
    return createProcess(m_options.applicationPath, quotePath(m_options.applicationPath),
                         folderOf(m_options.applicationPath));
}

int64_t UpgradeHelper::parentTimeoutMs() const
{
    if (const char* value = std::getenv(kParentTimeoutTestVariable); value && *value) {
        char* end = nullptr;
        const long long ms = std::strtoll(value, &end, 10);
        if (end && *end == '\0' && ms >= 0)
            return ms;
    }
    return kParentExitTimeoutMs;
}

int UpgradeHelper::run(const std::vector<std::string>& entries)
{
    setLastError(0);
    if (!parseArguments(entries, m_options))
        return reportError(kExitInvalidArguments, "invalid_arguments");
    writeLog("state=started");

    if (!isAbsoluteRegularFile(m_options.installerPath) || !isAbsoluteRegularFile(m_options.applicationPath))
        return reportError(kExitInvalidArguments, "invalid_file_path");

    // The bytes checked here are the bytes run later, whatever becomes of
    // the file while the main program closes.
    const PinnedFile installerImage = pinFile(m_options.installerPath);
    if (!installerImage.isValid() || !verifySignature(installerImage))
        return reportError(kExitInstallerSignatureInvalid, "installer_signature_invalid");

    ProcessHandle parent = openProcess(m_options.parentPid);
    if (!parent.isValid())
        return reportError(kExitParentOpenFailed, "parent_open_failed");

    if (!writeStatus("READY"))
        return reportError(kExitStatusWriteFailed, "status_write_failed");
    writeLog("state=ready parentPid=" + std::to_string(m_options.parentPid));

    switch (waitForProcess(parent, parentTimeoutMs())) {
    case WaitResult::Signaled:
        break;
    case WaitResult::TimedOut:
        return reportError(kExitParentExitTimedOut, "parent_exit_timed_out");
    case WaitResult::Failed:
        return reportError(kExitParentWaitFailed, "parent_wait_failed");
    }
    parent.close();
    writeLog("state=parent_exited");

    const std::string parameters = kInstallerSwitches + quotePath(installerLogPath());
    ProcessHandle installer = shellExecuteOpen(installerImage, parameters, folderOf(m_options.installerPath));
    if (!installer.isValid())
        return reportError(kExitInstallerStartFailed, "installer_start_failed");
    writeLog("state=installer_started");

    if (waitForProcess(installer, -1) != WaitResult::Signaled)
        return reportError(kExitInstallerWaitFailed, "installer_wait_failed");

    uint32_t exitCode = 0;
    const bool exitCodeRead = getExitCodeProcess(installer, exitCode);
    if (!exitCodeRead || exitCode != 0) {
        const uint32_t shown = exitCodeRead ? exitCode : 0;
        setLastError(shown);
        return reportError(kExitInstallerFailed, "installer_failed exitCode=" + std::to_string(shown));
    }
    installer.close();
    writeLog("state=installer_finished exitCode=0");

    if (!isAbsoluteRegularFile(m_options.applicationPath) || !verifySignature(m_options.applicationPath))
        return reportError(kExitApplicationSignatureInvalid, "application_signature_invalid");

    if (!startApplication())
        return reportError(kExitApplicationStartFailed, "application_start_failed");
    writeLog("state=application_started");
    return kExitSuccess;
}

} // namespace orv::upgrade
