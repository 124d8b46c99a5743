#include "helper/SettingsKeys.h"

// The AES-128 key schedule takes the first 16 bytes of the key setting.
QByteArray SettingsKeys::userRecordKey()
{
    return QByteArrayLiteral(ORV_USER_RECORD_KEY).left(16);
}

QByteArray SettingsKeys::userRecordIv()
{
    return QByteArrayLiteral(ORV_USER_RECORD_IV).left(16);
}
