#pragma once

// The worker threads that compress and unpack layer pixel files: one pool
// for the process, a thread a core. Strips, files and the frames inside
// them all go to it, so that one save or one opening can use every core
// and several at once share them.

#include <functional>

class QThreadPool;

QThreadPool& layerFilePool();

// Runs task(0) ... task(count - 1) on the pool and on the calling thread,
// which takes its share, and returns once every task has run. A call from
// one of the pool's own threads cannot wait for nothing: its caller does
// the tasks no worker took.
void runOnLayerFilePool(int count, const std::function<void(int)>& task);
