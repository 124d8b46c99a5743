#pragma once

// The export request is the engine's record: the host fills it and passes it
// to OrvPaint::exportAs.
#include <ExportParams.h>
