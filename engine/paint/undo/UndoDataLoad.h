// Undo and redo of a step whose data files left the cache: the files are
// loaded on the IO thread, then the step runs on the render thread.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class OrvGLView;

namespace orv::undo {

// Raises `pending` from now until `run` has run on the render thread, or was
// dropped unrun with the view, so that later commands wait for the step.
// False when the load could not be posted; `pending` is then back down.
bool loadThenRun(OrvGLView& view, const QStringList& paths, std::atomic<int32_t>& pending, const QString& jobName,
                 const char* logTag, std::function<void()> run);

} // namespace orv::undo
