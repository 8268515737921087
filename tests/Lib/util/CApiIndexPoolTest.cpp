/*
 * Tests the block pool, which gives each object a class index of block number times slots per
 * block plus slot. Blocks hold 256 items by default. Block 0 stays; any other block is destroyed
 * when its last item is released, though its entry and number stay taken. Release and IsLive must
 * match a pointer against the pool's own blocks before reading it, which the second test drives
 * with foreign, stale and altered pointers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Lib/util/CApiIndexPool.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The pool writes m_nClassIndex; value is set by the test so a later hand-out can show that Reset
// cleared it.
struct Item {
    int m_nClassIndex = -1;
    int value = 0;
    void Reset() { value = 0; }
};

TEST(CApiIndexPool, FillsBlockZeroFirstAndDropsOtherBlocksWhenEmpty)
{
    AssertCapture asserts;
    CApiIndexPool<Item> pool;
    std::vector<Item*> items;
    for (int i = 0; i < 256; ++i) {
        items.push_back(pool.Alloc());
        ASSERT_NE(items.back(), nullptr);
        ASSERT_EQ(items.back()->m_nClassIndex, i) << "slot 0 first, then upwards";
        items.back()->value = i + 1;
    }
    EXPECT_EQ(pool.GetBlockCount(), 1);
    // The 257th item opens block 1, so its index is 256.
    Item* extra = pool.Alloc();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->m_nClassIndex, 256);
    EXPECT_EQ(pool.GetCount(), 257);
    EXPECT_EQ(pool.GetnTh(256), extra);
    EXPECT_EQ(pool.GetnTh(17), items[17]);

    ASSERT_TRUE(pool.Release(extra));
    // Releasing block 1's only item destroys that block.
    EXPECT_FALSE(pool.IsBlockLive(1));
    EXPECT_EQ(pool.GetBlockCount(), 2) << "the destroyed block keeps its entry";
    EXPECT_EQ(pool.GetnTh(256), nullptr);
    for (Item* item : items) {
        ASSERT_TRUE(pool.Release(item));
    }
    EXPECT_TRUE(pool.IsBlockLive(0));
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(pool.GetnTh(17), nullptr);

    // With block 0 emptied, the next item still comes from it.
    Item* again = pool.Alloc();
    ASSERT_NE(again, nullptr);
    EXPECT_LT(again->m_nClassIndex, 256) << "block 0 is reused before any new block";
    EXPECT_EQ(again->value, 0) << "reset on release and hand-out";
    for (int i = 0; i < 256; ++i) {
        ASSERT_NE(pool.Alloc(), nullptr);
    }
    // The 257 items fill block 0 and spill into a new block numbered 2, since number 1 stays with
    // the destroyed entry, so index 512 is live while 256 is not.
    EXPECT_EQ(pool.GetBlockCount(), 3);
    EXPECT_NE(pool.GetnTh(512), nullptr) << "block number 1 is not given out again";
    EXPECT_EQ(pool.GetnTh(256), nullptr);
    EXPECT_TRUE(asserts.conditions.empty());
}

TEST(CApiIndexPool, RefusesPointersItDidNotHandOutWithoutReadingThem)
{
    AssertCapture asserts;
    CApiIndexPool<Item> pool;
    std::vector<Item*> items;
    for (int i = 0; i < 256; ++i) {
        items.push_back(pool.Alloc());
    }
    // Index 256 puts this item alone in block 1, and its release destroys the block under the
    // pointer.
    Item* inFreedBlock = pool.Alloc();
    ASSERT_EQ(inFreedBlock->m_nClassIndex, 256);
    ASSERT_TRUE(pool.Release(inFreedBlock));
    ASSERT_FALSE(pool.IsBlockLive(1));
    Item* kept = items[0];
    Item* released = items[1];
    ASSERT_TRUE(pool.Release(released));
    Item* tampered = items[5];
    // Index 6 belongs to slot 6, but this item sits in slot 5.
    tampered->m_nClassIndex = 6;

    Item foreign;
    struct Case {
        const char* name;
        Item* item;
        const char* reported;
    };
    // Under AddressSanitizer a read through the pointer into the freed block would fail the test.
    const Case cases[] = {
        {"foreign", &foreign, "IsValidPtr(p )"},
        {"null", nullptr, "IsValidPtr(p )"},
        {"between objects", reinterpret_cast<Item*>(reinterpret_cast<char*>(kept) + sizeof(int)), "IsValidPtr(p )"},
        {"in a destroyed block", inFreedBlock, "IsValidPtr(p )"},
        {"released twice", released, "this->GetAlive(nOffset)"},
        {"wrong class index", tampered, "p->m_nClassIndex == pBlock->nBlockNo * nBlockSlots + nSlot"},
    };
    // Every case must be refused with exactly one report and no change to the count.
    const int count = pool.GetCount();
    for (const auto& c : cases) {
        asserts.conditions.clear();
        EXPECT_FALSE(pool.IsLive(c.item)) << c.name;
        EXPECT_FALSE(pool.Release(c.item)) << c.name;
        EXPECT_EQ(asserts.conditions, std::vector<std::string>{c.reported}) << c.name;
        EXPECT_EQ(pool.GetCount(), count) << c.name;
    }
    // The foreign item's index is still -1, so Release wrote nothing to it.
    EXPECT_EQ(foreign.m_nClassIndex, -1);
    EXPECT_TRUE(pool.IsLive(kept));
    // A released item's address is still a slot of a live block, though the item is no longer
    // live.
    EXPECT_TRUE(pool.IsValidPtr(released));
    EXPECT_FALSE(pool.IsValidPtr(&foreign));
    // Indexes below zero, in the destroyed block, far past any block, and INT_MAX all yield null.
    for (const int index : {-1, 256, 300 * 256, INT_MAX}) {
        EXPECT_EQ(pool.GetnTh(index), nullptr) << index;
    }
}

TEST(CApiIndexPool, ClassIndexFollowsTheBlockSize)
{
    // The second template argument sets 64 slots per block, so the 65th item starts block 1 at
    // index 64.
    CApiIndexPool<Item, 64> pool;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(pool.Alloc()->m_nClassIndex, i);
    }
    Item* second = pool.Alloc();
    EXPECT_EQ(second->m_nClassIndex, 64);
    EXPECT_EQ(pool.GetnTh(64), second);
}

}  // namespace
