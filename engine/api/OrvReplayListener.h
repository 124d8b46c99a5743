#pragma once

#include <QString>

#include <functional>

// The host's callbacks of a replay and of a replay's video export, in this
// member order. The host owns the record; the engine copies the view's
// listener into each replay it starts. Empty members are not called.
struct OrvReplayListener {
    std::function<void(bool isError, QString message)> onReplayComplete;
    std::function<void(int percent)> onProgress;
    // Told (false) when the replay paused itself at a state it cannot go on
    // from; runs on the engine's async-call thread.
    std::function<void(bool replaying)> onReplayingChanged;
    std::function<void()> onStart;           // a video export starts playing
    std::function<void(QString)> onSuccess;  // a video export completed
    std::function<void(QString)> onFailure;
    std::function<void(bool cancelled)> onFinish; // a video export ended
    std::function<void()> reserved1;         // never called
    std::function<void()> reserved2;         // never called
};
