#pragma once

// On Windows the module exports its two COM entry points alone, through its
// module definition file; on Linux the helpers are exported for the
// thumbnailer command and the tests.
#if defined(_WIN32)
#  define ORV_THUMB_EXPORT
#else
#  define ORV_THUMB_EXPORT __attribute__((visibility("default")))
#endif
