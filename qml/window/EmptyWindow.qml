import QtQuick

// The first screen of crash-prompt mode when argument 1 names no report
// itself: the same prompt, about the report the store last recorded.
CrashWindow {
}
