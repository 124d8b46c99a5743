#pragma once

#include <QLoggingCategory>

namespace orv::app {
// The track timeline's debug lines.
Q_DECLARE_LOGGING_CATEGORY(lcAnimTrack)
} // namespace orv::app
