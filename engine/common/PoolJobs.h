#pragma once

// Jobs handed to a Qt thread pool. The pool passes a job to its thread under
// a lock inside Qt, which the thread sanitizer cannot see (Qt is not built
// with it); these tell it that the start happens before the run, so what
// the job captured does not show as written in a race. Otherwise they are
// QThreadPool::start and tryStart.

#include <functional>

class QThreadPool;

namespace orv {
void startPoolJob(QThreadPool& pool, std::function<void()> job);
bool tryStartPoolJob(QThreadPool& pool, std::function<void()> job);
} // namespace orv
