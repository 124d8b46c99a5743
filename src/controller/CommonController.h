#pragma once

#include "controller/BaseController.h"

#include <QString>

class NetworkCallable;

// Server calls of no single screen: the configuration dictionary, the system
// messages, a passed captcha check and the report of an uploaded crash
// archive. Each hands the reply text to the callable unparsed.
class CommonController : public BaseController {
    Q_OBJECT

public:
    static constexpr int kMessagePageSize = 20;

    explicit CommonController(QObject* parent = nullptr);

    // ts: the caller's time in seconds since the epoch. The secret the
    // server gave earlier is not sent back: the item always goes empty.
    Q_INVOKABLE void getDictionary(int ts, const QString& encryptedSecret, NetworkCallable* callable = nullptr);
    // targetPath: the object-store address of the uploaded archive.
    Q_INVOKABLE void uploadCrashFile(const QString& targetPath, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void submitSmsVerifyRid(const QString& rid, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getSystemMessageForPro(int pageIndex, NetworkCallable* callable = nullptr);

    // The signed-in user's id, -1 when nobody is signed in.
    static int userId();
    // The "device_info" item: the saved graphics information, compacted when
    // it is JSON; empty when there is none.
    static QString deviceInfo();
};
