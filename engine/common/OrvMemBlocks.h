#pragma once

// Process-wide pool of large memory blocks. Work that needs big buffers
// borrows a block with getOne and returns it with putBack; the canvas view
// reserves blocks up front with preallocate so that a shortage shows up as a
// clean refusal at that moment. Every operation is safe from any thread; the
// contents of a lent block belong to its borrower alone.

#include <cstdint>

class OrvMemBlocks {
public:
    OrvMemBlocks() = delete;

    // The smallest free block of at least `size` bytes (the first of equal
    // sizes), else a fresh allocation outside the pool; null when that fails
    // or `size` is negative. The memory is not initialised.
    static void* getOne(int64_t size);
    // Marks a pooled block free again; memory from outside the pool is
    // released. Null does nothing.
    static void putBack(void* memory);
    // Adds `count` free blocks of `size` bytes. False at the first failed
    // allocation; the blocks made before it stay in the pool.
    static bool preallocate(int64_t size, int count);
    // Releases every free block of exactly `size` bytes; lent ones stay.
    // True when at least one block was released.
    static bool freeBlocks(int64_t size);
    // Empties the pool. Free blocks are released at once; a block still lent
    // out leaves the pool and is released when it is put back.
    static void freeAll();
};
