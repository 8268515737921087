/*
 * Tests the growable byte buffer: capacities double from 256 up to 2^30, appends that fit keep the
 * buffer, RemoveHead can shrink a large buffer, Attach moves a buffer between items, and Zip and
 * UnZip round-trip data while UnZip refuses too large an output and broken input. A second group
 * checks the zlib wrapper's return codes and lengths and the allocator's refusal of a zero size.
 * Refused calls are matched against the exact condition text they report.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

std::vector<std::uint8_t> Bytes(int n, std::uint8_t seed = 1)
{
    // Values count up from seed and wrap past 255, so each byte tells its offset modulo 256,
    // offset plus seed.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(n));
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

TEST(CApiMemItem, CapacityFollowsTheDoublingSeries)
{
    struct Case {
        int size;
        int capacity;
    };
    // The capacity is the smallest power of two from 256 that holds the size: 1000 needs 1024 and
    // 4097 needs 8192.
    const Case cases[] = {{1, 256}, {256, 256}, {257, 512}, {1000, 1024}, {4097, 8192}, {1 << 30, 1 << 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(CApiMemItem::CapacityFor(c.size), c.capacity) << c.size;
    }
    // Sizes above 2^30 or below zero have no capacity.
    EXPECT_EQ(CApiMemItem::CapacityFor((1 << 30) + 1), -1);
    EXPECT_EQ(CApiMemItem::CapacityFor(-1), -1);

    AssertCapture asserts;
    CApiMemItem huge;
    // An INT_MAX request fails, reports, and leaves the item empty.
    EXPECT_EQ(huge.Alloc(INT_MAX), 0);
    EXPECT_EQ(huge.GetSize(), 0);
    EXPECT_FALSE(asserts.conditions.empty());
}

TEST(CApiMemItem, AppendThatFillsTheCapacityKeepsTheBuffer)
{
    CApiMemItem item;
    const auto bytes = Bytes(256);
    // 200 and then 56 bytes fill the 256-byte capacity exactly, so the data pointer stays; one
    // more byte moves it to 512.
    ASSERT_EQ(item.Append(bytes.data(), 200), 1);
    const std::uint8_t* before = item.GetData();
    ASSERT_EQ(item.Append(bytes.data(), 56), 1);
    EXPECT_EQ(item.GetData(), before);
    EXPECT_EQ(item.GetAllocSize(), 256);
    ASSERT_EQ(item.Append(bytes.data(), 1), 1);
    EXPECT_EQ(item.GetAllocSize(), 512);
    // The second append's bytes sit right after the first 200 and come through the growth
    // unchanged.
    EXPECT_EQ(std::vector<std::uint8_t>(item.GetData() + 200, item.GetData() + 256),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 56));
}

TEST(CApiMemItem, RemoveHeadShrinksOnlyLargeMostlyEmptyBuffers)
{
    struct Case {
        int capacity;
        int held;
        int removed;
        int capacityAfter;
    };
    // At 4096, 990 bytes left shrink the buffer to 1024, 1090 left keep it at 4096, and removing
    // nothing keeps it; a 512 buffer with 50 left keeps its size.
    const Case cases[] = {
        {4096, 1000, 10, 1024},
        {4096, 1100, 10, 4096},
        {512, 300, 250, 512},
        {4096, 1000, 0, 4096},
    };
    for (const auto& c : cases) {
        CApiMemItem item;
        const auto bytes = Bytes(c.capacity);
        item.Append(bytes.data(), c.capacity);
        item.SetSize(c.held);
        ASSERT_EQ(item.RemoveHead(c.removed), 1);
        EXPECT_EQ(item.GetAllocSize(), c.capacityAfter) << c.held;
        ASSERT_EQ(item.GetSize(), c.held - c.removed);
        // The first byte left is the one that was at offset removed.
        EXPECT_EQ(item.GetData()[0], bytes[static_cast<size_t>(c.removed)]);
    }
    CApiMemItem item;
    item.Append(Bytes(10).data(), 10);
    // Removing every byte frees the buffer, leaving no capacity and a null data pointer.
    ASSERT_EQ(item.RemoveHead(10), 1);
    EXPECT_EQ(item.GetAllocSize(), 0);
    EXPECT_EQ(item.GetData(), nullptr);

    AssertCapture asserts;
    EXPECT_EQ(item.RemoveHead(1), 0);
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"(m_nCurSize >= nSize) && (nSize >= 0 )"});
}

// The log is read against these exact texts, spacing included.
TEST(CApiMemItem, ReportsEachRefusedCallByItsConditionText)
{
    struct Case {
        const char* name;
        std::function<int(CApiMemItem&)> call;
        const char* reported;
    };
    const Case cases[] = {
        {"remove more than held", [](CApiMemItem& item) { return item.RemoveHead(11); }, "(m_nCurSize >= nSize) && (nSize >= 0 )"},
        {"remove a negative size", [](CApiMemItem& item) { return item.RemoveHead(-1); }, "(m_nCurSize >= nSize) && (nSize >= 0 )"},
        {"append a negative size", [](CApiMemItem& item) { return item.Append("x", -1); }, "nSize >= 0"},
        {"append from the free tail", [](CApiMemItem& item) { return item.Append(item.GetData() + 10, 5); },
         "g_ApiCanMemCopy( m_pData + m_nCurSize, pData, nSize )"},
        {"grow the size", [](CApiMemItem& item) { return item.SetSize(11); }, "nSize <= m_nCurSize"},
    };
    for (const auto& c : cases) {
        CApiMemItem item;
        // Ten bytes sit in a 256-byte buffer, so the memory past offset 10 is the free tail used
        // by the overlapping append case.
        item.Append("0123456789", 10);
        // The capture is made after the setup append so only the call's own report is seen.
        AssertCapture asserts;
        EXPECT_EQ(c.call(item), 0) << c.name;
        EXPECT_EQ(asserts.conditions, std::vector<std::string>{c.reported}) << c.name;
        EXPECT_EQ(item.GetSize(), 10) << c.name;
    }
}

TEST(CApiMemItem, AttachMovesTheBuffer)
{
    CApiMemItem a;
    CApiMemItem b;
    a.Append("abc", 3);
    ASSERT_EQ(b.Attach(a), 1);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(a.GetSize(), 0);
    AssertCapture asserts;
    // Attaching an item to itself is refused and reported.
    EXPECT_EQ(b.Attach(b), 0);
    EXPECT_TRUE(asserts.Saw("this != &clsOther"));
}

TEST(CApiMemItem, ZipRoundTripsAndUnZipRefusesBombsAndBrokenStreams)
{
    for (const int size : {0, 1, 257, 1 << 20}) {
        const auto plain = Bytes(size, 7);
        CApiMemItem packed;
        ASSERT_EQ(packed.Zip(plain.data(), size), 1) << size;
        CApiMemItem unpacked;
        ASSERT_EQ(unpacked.UnZip(packed.GetData(), packed.GetSize()), 1) << size;
        ASSERT_EQ(unpacked.GetSize(), size);
        // For size 0 there is nothing to compare.
        EXPECT_TRUE(size == 0 || std::equal(plain.begin(), plain.end(), unpacked.GetData()));
    }

    // 64 MiB of zeros pack to under 100000 bytes, the shape of a decompression bomb.
    const std::vector<std::uint8_t> zeros(64u << 20, 0);
    CApiMemItem bomb;
    ASSERT_EQ(bomb.Zip(zeros.data(), static_cast<int>(zeros.size())), 1);
    ASSERT_LT(bomb.GetSize(), 100000);
    CApiMemItem target;
    target.Append("old", 3);
    EXPECT_EQ(target.UnZip(bomb.GetData(), bomb.GetSize()), 0) << "64 MiB is beyond the cap";
    // A refused UnZip also empties the target, which held old.
    EXPECT_EQ(target.GetSize(), 0);

    std::vector<std::uint8_t> broken(bomb.GetData(), bomb.GetData() + 40);
    // Flipping one byte within the first 40 bytes of a valid stream breaks it.
    broken[10] ^= 0xFF;
    EXPECT_EQ(target.UnZip(broken.data(), static_cast<int>(broken.size())), 0);
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(target.UnZip(garbage, 5), 0);
    EXPECT_EQ(target.GetSize(), 0);
}

}  // namespace

namespace {

TEST(ApiZipData, ReturnsZlibCodesAndLengths)
{
    const std::vector<std::uint8_t> plain(300, 0x41);
    std::vector<std::uint8_t> packed(64);
    std::uint32_t packedLen = static_cast<std::uint32_t>(packed.size());
    // ZipData returns zlib's 0 for success and writes the packed length back; 300 equal bytes fit
    // in 64.
    ASSERT_EQ(ApiZip::ZipData(packed.data(), &packedLen, plain.data(), 300), 0);
    std::vector<std::uint8_t> back(300);
    std::uint32_t backLen = 300;
    ASSERT_EQ(ApiZip::UnZipData(back.data(), &backLen, packed.data(), static_cast<std::int32_t>(packedLen)), 0);
    EXPECT_EQ(backLen, 300u);
    EXPECT_EQ(back, plain);
    std::uint32_t tooSmall = 10;
    // A 10-byte output is too small for 300 bytes, so zlib's buffer error -5 comes back.
    EXPECT_EQ(ApiZip::UnZipData(back.data(), &tooSmall, packed.data(), static_cast<std::int32_t>(packedLen)), -5);

    AssertCapture asserts;
    EXPECT_EQ(g_ApiAlloc(0), nullptr);
    EXPECT_TRUE(asserts.Saw("nAllocSize > 0"));
    void* block = g_ApiAlloc(200000);
    ASSERT_NE(block, nullptr);
    // g_ApiFree is given the same size as the allocation.
    g_ApiFree(block, 200000);
}

}  // namespace
