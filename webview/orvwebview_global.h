#pragma once

#if defined(_WIN32)
#  if defined(ORV_WEBVIEW_LIBRARY)
#    define ORV_WEBVIEW_EXPORT __declspec(dllexport)
#  else
#    define ORV_WEBVIEW_EXPORT __declspec(dllimport)
#  endif
#else
#  define ORV_WEBVIEW_EXPORT __attribute__((visibility("default")))
#endif
