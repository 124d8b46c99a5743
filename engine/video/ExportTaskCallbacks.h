#pragma once

#include <QString>

#include <functional>

// What an animation export task reports. Each member is called only when
// it holds a target: onSuccess or onFailure, then onDone once.
struct ExportTaskCallbacks {
    std::function<void()> unused0;
    std::function<void(bool)> onDone;
    std::function<void()> onSuccess;
    std::function<void()> unused3;
    std::function<void(QString message)> onFailure;

    // The end of a task: onSuccess or onFailure(failure), then onDone.
    void report(bool success, const QString& failure) const
    {
        if (success) {
            if (onSuccess)
                onSuccess();
        } else if (onFailure) {
            onFailure(failure);
        }
        if (onDone)
            onDone(false);
    }
};
