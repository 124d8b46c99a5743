#pragma once

#include <QByteArray>

// Key and initialisation vector of the saved user record and the crash-log
// upload. They are build settings (ORV_USER_RECORD_KEY, ORV_USER_RECORD_IV),
// never written to a log.
struct SettingsKeys {
    // The 16-byte AES-128 key: the first 16 bytes of the key setting.
    static QByteArray userRecordKey();
    // The 16-byte initialisation vector.
    static QByteArray userRecordIv();
};
