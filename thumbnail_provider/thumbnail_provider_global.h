#pragma once

#if defined(_WIN32)
#  define ORV_THUMB_EXPORT __declspec(dllexport)
#else
#  define ORV_THUMB_EXPORT __attribute__((visibility("default")))
#endif
