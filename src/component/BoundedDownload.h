#pragma once

#include "component/ImageFetchLimits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

namespace orv::app {

// One GET on the calling thread, with a network manager and an event loop of
// its own, so it may run on any thread that has nothing else to do meanwhile.
// The body is bounded while it streams in, not only after it has arrived.
class BoundedDownload {
public:
    enum class Outcome { Ok, Cancelled, TooLarge, NetworkError };

    struct Result {
        Outcome outcome = Outcome::NetworkError;
        QByteArray body;
        QString error; // the reply's error string for NetworkError
    };

    // cancelled, when given, is polled every 50 ms and aborts the transfer.
    // sslLogTag starts the warning that lists SSL errors (never ignored).
    static Result fetch(const QUrl& url, const ImageFetchLimits& limits,
                        const std::atomic_bool* cancelled, const char* sslLogTag);
};

} // namespace orv::app
