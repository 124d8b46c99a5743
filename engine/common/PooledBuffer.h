#pragma once

#include "OrvMemBlocks.h"

#include <cstdint>

// A buffer borrowed from the block pool for one operation; it goes back to
// the pool on every path out of the scope.
class PooledBuffer {
public:
    // The pool lends a block even for a size of 0; with NoneWhenEmpty a size
    // of 0 or less leaves the buffer null instead.
    enum EmptyRule { BorrowWhenEmpty, NoneWhenEmpty };

    explicit PooledBuffer(int64_t size, EmptyRule rule = BorrowWhenEmpty)
        : m_data(rule == NoneWhenEmpty && size <= 0 ? nullptr : static_cast<char*>(OrvMemBlocks::getOne(size)))
    {
    }
    ~PooledBuffer() { OrvMemBlocks::putBack(m_data); }
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;

    char* data() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    char* m_data;
};
