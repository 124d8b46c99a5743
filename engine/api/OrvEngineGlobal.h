#pragma once

// Symbols the engine library shares with the main program.
#if defined(_WIN32)
#  if defined(ORV_ENGINE_LIBRARY)
#    define ORV_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define ORV_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define ORV_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

namespace orv {
// Version of the engine library the program was built against.
ORV_ENGINE_EXPORT const char* engineBuildVersion();
}
