/*
 * Tests the bitmap id allocator: Alloc hands out the next clear bit after the last one given,
 * wrapping to the lowest clear bit after the end, and Free and IsSet refuse ids out of range or
 * not handed out. Each refusal is checked against the exact condition text the library reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lib/util/CApiBitmap.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The report for an index outside 0 to bit count minus one; its odd spacing is part of the text.
const char kRange[] = "(0 <= nIndex ) && ( nIndex < (m_nBuffSize * 8 ) )";

std::vector<int> AllocMany(CApiBitmap& bitmap, int n)
{
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        ids.push_back(bitmap.Alloc());
    }
    return ids;
}

TEST(CApiBitmap, SearchesOnFromTheLastIdAndWraps)
{
    AssertCapture asserts;
    CApiBitmap bitmap;
    ASSERT_TRUE(bitmap.Init(20));
    // 20 bits need three bytes, so 24 ids exist.
    EXPECT_EQ(bitmap.GetBitCount(), 24) << "rounded up to whole bytes";
    EXPECT_EQ(AllocMany(bitmap, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(bitmap.Free(3));
    ASSERT_TRUE(bitmap.Free(5));
    EXPECT_EQ(bitmap.Alloc(), 9) << "a freed id waits until the search comes round";
    EXPECT_EQ(AllocMany(bitmap, 14), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(AllocMany(bitmap, 2), (std::vector<int>{3, 5})) << "after the last bit, the lowest free id";
    EXPECT_TRUE(bitmap.Verify());
    EXPECT_TRUE(asserts.conditions.empty());

    // With all 24 ids taken, Alloc returns -1 and reports FALSE while the count stays 24.
    EXPECT_EQ(bitmap.Alloc(), -1);
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"FALSE"});
    EXPECT_EQ(bitmap.GetCount(), 24);

    // Freeing in the middle of a byte that is then searched from its own start.
    asserts.conditions.clear();
    // The last id handed out was 5, so the search goes on from 6, reaches 17 first, and only then
    // wraps round to 4.
    ASSERT_TRUE(bitmap.Free(17));
    ASSERT_TRUE(bitmap.Free(4));
    EXPECT_EQ(bitmap.Alloc(), 17);
    EXPECT_EQ(bitmap.Alloc(), 4);
    EXPECT_TRUE(bitmap.Verify());
    EXPECT_TRUE(asserts.conditions.empty());
}

TEST(CApiBitmap, RefusesIdsItDidNotHandOut)
{
    AssertCapture asserts;
    CApiBitmap bitmap;
    EXPECT_EQ(bitmap.Alloc(), -1) << "no ids before Init";
    EXPECT_FALSE(bitmap.IsSet(0));
    ASSERT_TRUE(bitmap.Init(16));
    ASSERT_EQ(bitmap.Alloc(), 0);
    struct Case {
        int id;
        const char* reported;
    };
    // -1, 16 and INT32_MIN lie outside 16 bits; 1 and 15 are in range but were never handed out,
    // since only 0 was.
    const Case cases[] = {{-1, kRange}, {16, kRange}, {INT32_MIN, kRange}, {1, "IsSet(nIndex)"}, {15, "IsSet(nIndex)"}};
    for (const auto& c : cases) {
        asserts.conditions.clear();
        EXPECT_FALSE(bitmap.Free(c.id)) << c.id;
        EXPECT_FALSE(bitmap.IsSet(c.id)) << c.id;
        EXPECT_EQ(asserts.conditions, std::vector<std::string>{c.reported}) << c.id;
    }
    EXPECT_EQ(bitmap.GetCount(), 1);
    EXPECT_TRUE(bitmap.Verify());

    asserts.conditions.clear();
    // Init on a bitmap that already has data is refused, as are 0 bits and 2^30 + 1 bits on a
    // fresh one.
    EXPECT_FALSE(bitmap.Init(8));
    CApiBitmap other;
    EXPECT_FALSE(other.Init(0));
    EXPECT_FALSE(other.Init((1 << 30) + 1));
    EXPECT_EQ(asserts.conditions, (std::vector<std::string>{"m_pData == NULL", "0 < nBits && nBits <= kMaxBits",
                                                            "0 < nBits && nBits <= kMaxBits"}));
}

}  // namespace
