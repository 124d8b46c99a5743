#pragma once

class QQmlEngine;

namespace orv::app {

// Loads the brush-settings panel in the fixture window named on the command
// line ("--benchmark-brush-settings <fixture.qml> <report.json>"), times its
// opening, checks its lazy loading and writes a JSON report. Runs against a
// disposable brush library beside the report. 0 passed, 1 ran but did not
// pass, 2 usage error or report not writable. GUI thread.
int benchmarkBrushSettings(QQmlEngine& engine);

// Serves events until Qt's global thread pool has no queued or running
// work; false when some is still there after limitMs, so a stuck task
// fails the run instead of hanging it.
bool waitForPoolIdle(int limitMs);

} // namespace orv::app
