#pragma once

#include <QByteArray>

namespace orv::platform {

// Pass phrases of the engine. They are build settings (ORV_RESOURCE_PASS_PHRASE,
// ORV_CRASH_REPORT_PASS_PHRASE), never written to a log.
struct EngineKeys {
    // Deciphers the built-in resources; the build enciphers them with it.
    static QByteArray resourcePassPhrase();
    // Enciphers the shader sources of a crash report.
    static QByteArray crashReportPassPhrase();
};

} // namespace orv::platform
