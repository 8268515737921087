/*
 * Tests the bounds of two fixed-size containers: CApiStack, which holds up to N 16-bit values, and
 * CApiAliveBits, whose bits live in eMaxBit / 8 bytes. Out-of-range operations must answer false,
 * change nothing and record the failed condition through AssertCapture.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Lib/util/CApiAliveBits.h"
#include "Lib/util/CApiStack.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

TEST(CApiStack, PushAndPopStopAtTheEnds)
{
    AssertCapture asserts;
    CApiStack<3> stack;
    std::uint16_t value = 77;
    // Pop on an empty stack answers false and leaves the output at 77.
    EXPECT_FALSE(stack.Pop(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"0 < m_nStackPos"});

    asserts.conditions.clear();
    // 65535, the largest 16-bit value, must come back unchanged.
    for (const std::uint16_t v : {1, 2, 65535}) {
        EXPECT_TRUE(stack.Push(v));
    }
    // A fourth push goes past N = 3 and is refused.
    EXPECT_FALSE(stack.Push(4));
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"m_nStackPos < N"});
    EXPECT_EQ(stack.GetCount(), 3);
    // Values come back last in, first out.
    for (const std::uint16_t expected : {65535, 2, 1}) {
        ASSERT_TRUE(stack.Pop(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(CApiAliveBits, ChecksTheByteIndexAgainstTheBytes)
{
    const char kRange[] = "0 <= nDiv && nDiv < eMaxBit / 8";
    struct Case {
        int bit;
        bool inside;
    };
    // 256 to 2047 are the bits whose byte index is below 256 but beyond the 32 bytes.
    const Case cases[] = {{0, true}, {7, true}, {8, true}, {255, true}, {256, false}, {2047, false},
                          {-1, false}, {-8, false}, {INT32_MIN, false}, {INT32_MAX, false}};
    // A fresh set and a fresh capture per case keep one case's bits and assertions out of the
    // next.
    for (const auto& c : cases) {
        AssertCapture asserts;
        CApiAliveBits<> bits;
        EXPECT_EQ(bits.Set(c.bit, true), c.inside) << c.bit;
        EXPECT_EQ(bits.Get(c.bit), c.inside) << c.bit;
        int set = 0;
        for (int i = 0; i < CApiAliveBits<>::eMaxBit / 8; ++i) {
            // Counting set bits over every byte shows that a refused Set wrote nothing and an
            // accepted one set exactly one bit.
            set += std::popcount(bits.GetData()[i]);
        }
        EXPECT_EQ(set, c.inside ? 1 : 0) << c.bit;
        // For a refused bit both Set and Get fail the range check, giving the condition twice.
        EXPECT_EQ(asserts.conditions, c.inside ? std::vector<std::string>{} : std::vector<std::string>(2, kRange))
            << c.bit;
        if (c.inside) {
            EXPECT_TRUE(bits.Set(c.bit, false));
            EXPECT_FALSE(bits.Get(c.bit));
        }
    }
}

}  // namespace
