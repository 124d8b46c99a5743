#pragma once

#include <QtGlobal>

namespace orv::app {

// Bounds of one picture fetched for the screens: the transfer time of a
// download, the body size and the decoded pixel count. Tests shorten them.
struct ImageFetchLimits {
    int transferTimeoutMs = 15000;
    qint64 maxBytes = 33554432;      // 32 MiB
    qint64 maxPixels = 100000000;    // 100 Mpx
};

} // namespace orv::app
