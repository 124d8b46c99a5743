#pragma once

#include <functional>

class QThreadPool;

// The threads the GIF encoder shares out its frames and their parts to:
// one a core, for the whole process.
QThreadPool& gifWorkers();

// Runs work(0) ... work(chunks - 1), on the calling thread and on workers
// that are free right now; returns when all have run. Never waits for a
// worker to become free, so a frame's job may call it from a worker.
void gifParallelChunks(int chunks, const std::function<void(int chunk)>& work);
