#include "OrvMemBlocks.h"

#include <QDebug>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
struct Block {
    void* memory = nullptr;
    int64_t size = 0;
    bool inUse = false;
};

struct Pool {
    std::recursive_mutex lock;
    std::vector<Block> blocks;

    Block* bestFit(int64_t size)
    {
        Block* best = nullptr;
        for (Block& block : blocks) {
            if (!block.inUse && block.size >= size && (!best || block.size < best->size))
                best = &block;
        }
        return best;
    }
};

// Never destroyed: worker threads may still borrow and return blocks while
// static objects are torn down at exit; the system reclaims the memory.
Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}
} // namespace

void* OrvMemBlocks::getOne(int64_t size)
{
    if (size < 0) {
        qInfo() << "OrvMemBlocks::getOne" << "bad size" << size;
        return nullptr;
    }
    Pool& p = pool();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    if (Block* block = p.bestFit(size)) {
        block->inUse = true;
        return block->memory;
    }
    void* memory = std::malloc(size_t(size));
    if (!memory)
        qInfo() << "OrvMemBlocks::getOne" << "malloc fail" << size;
    return memory;
}

void OrvMemBlocks::putBack(void* memory)
{
    if (!memory)
        return;
    Pool& p = pool();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    for (Block& block : p.blocks) {
        if (block.memory == memory) {
            block.inUse = false;
            return;
        }
    }
    std::free(memory);
}

bool OrvMemBlocks::preallocate(int64_t size, int count)
{
    Pool& p = pool();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    for (int i = 0; i < count; ++i) {
        void* memory = size >= 0 ? std::malloc(size_t(size)) : nullptr;
        if (!memory)
            return false;
        p.blocks.push_back(Block{memory, size, false});
    }
    return true;
}

bool OrvMemBlocks::freeBlocks(int64_t size)
{
    Pool& p = pool();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    bool removed = false;
    for (auto it = p.blocks.end(); it != p.blocks.begin();) {
        --it;
        if (!it->inUse && it->size == size) {
            std::free(it->memory);
            it = p.blocks.erase(it);
            removed = true;
        }
    }
    return removed;
}

void OrvMemBlocks::freeAll()
{
    Pool& p = pool();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    // A lent block is released by putBack, which no longer finds it here.
    for (const Block& block : p.blocks) {
        if (!block.inUse)
            std::free(block.memory);
    }
    p.blocks.clear();
}
