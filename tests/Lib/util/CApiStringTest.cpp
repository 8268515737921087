/*
 * Checks CApiString, a string whose storage comes in blocks: the block sizes for given lengths,
 * appending in place, and refusing to append its own buffer or to take text with an embedded NUL.
 * It also covers trimming, exact and case-folded comparing, Find and number formatting, and Attach
 * handing one string's block to another. AssertCapture records the condition text of each
 * assertion that fails while it is alive, so the tests can check which check fired.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

TEST(CApiString, BlocksGrowAlongTheSeries)
{
    struct Case {
        int length;
        int block;
    };
    // Boundaries: 59 is the longest length a 64 block takes and 60 needs 128; 123 fits 128 and 124
    // needs 256, so each step doubles.
    const Case cases[] = {{1, 64}, {59, 64}, {60, 128}, {123, 128}, {124, 256}};
    for (const auto& c : cases) {
        const CApiString text(std::string(static_cast<size_t>(c.length), 'x').c_str());
        EXPECT_EQ(text.GetBlockSize(), c.block) << c.length;
        EXPECT_EQ(text.GetLength(), c.length);
    }
    // Both a default string and one built from an empty literal hold no block at all.
    EXPECT_EQ(CApiString().GetBlockSize(), 0);
    EXPECT_EQ(CApiString("").GetBlockSize(), 0);
}

TEST(CApiString, AppendReusesFreeSpaceAndRefusesItself)
{
    CApiString text("abc");
    // The pointer is kept to prove "def" was appended in place: six characters still fit the 64
    // block.
    const char* before = text.GetData();
    text += "def";
    EXPECT_EQ(text.GetData(), before);
    // Sixty-six characters pass the 59 a 64 block takes, so the text moves to a 128 block.
    text += std::string(60, 'g').c_str();
    EXPECT_STREQ(text.GetData(), ("abcdef" + std::string(60, 'g')).c_str());
    EXPECT_EQ(text.GetBlockSize(), 128);

    AssertCapture asserts;
    // Appending from the string's own buffer is refused and fires the "m_pData != p" check.
    EXPECT_FALSE(text.Append(text.GetData(), 3));
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"m_pData != p"});
    asserts.conditions.clear();
    // A length of 3 reaches past the embedded NUL, so SetString refuses it and leaves the string
    // empty.
    EXPECT_FALSE(text.SetString("a\0b", 3));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"p[i] != 0"});
}

TEST(CApiString, TrimRemovesControlBlanksAndLeavesTheEmptyStringShared)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Vertical tab and form feed count as blanks too; text trimmed to nothing must drop its block,
    // as checked below.
    const Case cases[] = {{" \t a b \r\n", "a b"}, {"\x0b\x0c", ""}, {"x", "x"}, {"", ""}};
    for (const auto& c : cases) {
        CApiString text(c.text);
        text.Trim();
        EXPECT_STREQ(text.GetData(), c.trimmed);
        if (c.trimmed[0] == '\0') {
            EXPECT_EQ(text.GetBlockSize(), 0);
        }
    }
}

TEST(CApiString, ComparesByteWiseAndWithoutCaseOnlyForAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int exact;
        int noCase;
    };
    // The exact column is a sign: "abc" beats "ABC" because lowercase bytes are higher. '_' (0x5F)
    // sorts below 'a' (0x61) exactly, but above once letters fold.
    const Case cases[] = {
        {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1},
        {"\xB0", "\xD0", -1, -1},
        {"\xB0\x41", "\xB0\x61", -1, -1},  // trail bytes are no letters
        {"_", "a", -1, 1},                  // letters fold upwards, '_' sorts after 'A'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CApiString(c.a).Compare(c.b), c.exact) << c.a << " " << c.b;
        EXPECT_EQ(CApiString(c.a).CompareNoCase(c.b), c.noCase) << c.a << " " << c.b;
    }
    // The search starts at index 2, so the ';' at index 1 is skipped and the one at 3 is found; a
    // missing character gives -1.
    EXPECT_EQ(CApiString("a;b;c").Find(';', 2), 3);
    EXPECT_EQ(CApiString("abc").Find(';'), -1);
    CApiString number;
    number.FormatInt(-42);
    EXPECT_STREQ(number, "-42");
    number.FormatUInt(4000000000u);
    EXPECT_STREQ(number, "4000000000");
}

TEST(CApiString, AttachTakesTheBlock)
{
    CApiString a("moved");
    CApiString b;
    // Attach takes over a's block, so a is left empty rather than holding a copy.
    b.Attach(a);
    EXPECT_STREQ(b, "moved");
    EXPECT_TRUE(a.IsEmpty());
}

}  // namespace
