#include "OrvMemBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
constexpr int64_t kMiB = 1024 * 1024;

// The pool is process-wide; every test starts from an empty one.
class OrvMemBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { OrvMemBlocks::freeAll(); }
    void TearDown() override { OrvMemBlocks::freeAll(); }
};

TEST_F(OrvMemBlocksTest, LendsBestFitThenAllocatesOutsideThePool)
{
    ASSERT_TRUE(OrvMemBlocks::preallocate(10 * kMiB, 1));
    ASSERT_TRUE(OrvMemBlocks::preallocate(kMiB, 1));
    void* first = OrvMemBlocks::getOne(1000);
    void* second = OrvMemBlocks::getOne(1000);
    void* third = OrvMemBlocks::getOne(1000);
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    std::memset(first, 1, size_t(kMiB)); // the 1 MiB block is whole
    std::memset(second, 2, size_t(10 * kMiB));

    OrvMemBlocks::putBack(third);
    OrvMemBlocks::putBack(first);
    EXPECT_EQ(OrvMemBlocks::getOne(kMiB), first) << "the 1 MiB block is free again";
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(kMiB)) << "lent out";
    OrvMemBlocks::putBack(first);
    OrvMemBlocks::putBack(second);
    EXPECT_EQ(OrvMemBlocks::getOne(2 * kMiB), second);
    OrvMemBlocks::putBack(second);
}

TEST_F(OrvMemBlocksTest, EqualSizesLendInListOrder)
{
    ASSERT_TRUE(OrvMemBlocks::preallocate(4096, 3));
    void* a = OrvMemBlocks::getOne(4096);
    void* b = OrvMemBlocks::getOne(1);
    OrvMemBlocks::putBack(a);
    EXPECT_EQ(OrvMemBlocks::getOne(10), a);
    OrvMemBlocks::putBack(a);
    OrvMemBlocks::putBack(b);
}

TEST_F(OrvMemBlocksTest, FreeBlocksReleasesOnlyFreeBlocksOfThatSize)
{
    ASSERT_TRUE(OrvMemBlocks::preallocate(4096, 2));
    ASSERT_TRUE(OrvMemBlocks::preallocate(8192, 1));
    void* lent = OrvMemBlocks::getOne(4096);
    void* other = OrvMemBlocks::getOne(4096);
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(4096)) << "both lent out";
    OrvMemBlocks::putBack(other);
    EXPECT_TRUE(OrvMemBlocks::freeBlocks(4096));
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(4096));
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(4000)) << "exact size only";
    // The lent block is still pooled: putting it back makes it free again.
    OrvMemBlocks::putBack(lent);
    EXPECT_EQ(OrvMemBlocks::getOne(4096), lent);
    OrvMemBlocks::putBack(lent);
}

TEST_F(OrvMemBlocksTest, BlockLentDuringFreeAllIsReleasedOnReturn)
{
    // Small blocks: the allocator hands a just-released chunk straight back,
    // and catches one released twice.
    ASSERT_TRUE(OrvMemBlocks::preallocate(64, 2));
    void* lent = OrvMemBlocks::getOne(64);
    OrvMemBlocks::freeAll();
    void* fresh[2] = {std::malloc(64), std::malloc(64)};
    EXPECT_NE(fresh[0], lent) << "released while still lent out";
    EXPECT_NE(fresh[1], lent) << "released while still lent out";
    std::free(fresh[0]);
    std::free(fresh[1]);
    OrvMemBlocks::putBack(lent);
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(64)) << "the pool is empty";
}

TEST_F(OrvMemBlocksTest, EdgeArguments)
{
    OrvMemBlocks::putBack(nullptr);
    EXPECT_TRUE(OrvMemBlocks::preallocate(4096, 0));
    EXPECT_TRUE(OrvMemBlocks::preallocate(4096, -3));
    EXPECT_FALSE(OrvMemBlocks::freeBlocks(4096));
    EXPECT_EQ(OrvMemBlocks::getOne(-1), nullptr);
}

// Runs in a process of its own, where a sanitized build's allocator fails
// the request as the system's does.
TEST_F(OrvMemBlocksTest, FailedAllocationsAreReportedAsResults)
{
    EXPECT_FALSE(OrvMemBlocks::preallocate(int64_t(1) << 62, 1));
    EXPECT_EQ(OrvMemBlocks::getOne(int64_t(1) << 62), nullptr);
}
} // namespace
