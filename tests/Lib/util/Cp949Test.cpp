/*
 * Checks util::Cp949. The strict ToUtf8 and FromUtf8 return no value when any byte fails to
 * convert, while the lossy forms carry on past such bytes. A Cp949Literal converts once and then
 * hands out the same string. CutToBytes shortens text without splitting a double-byte character.
 */
#include <gtest/gtest.h>

#include "Lib/util/Util.h"

namespace {

TEST(Cp949, ConvertsKoreanBothWays)
{
    const std::string cp949 = "\xC4\xDA\xBB\xD4\xBC\xD2";  // "코뿔소"
    EXPECT_EQ(util::Cp949::ToUtf8(cp949), "코뿔소");
    EXPECT_EQ(util::Cp949::FromUtf8("코뿔소"), cp949);
    EXPECT_EQ(util::Cp949::FromUtf8("OBK 코뿔소 2.056"), "OBK " + cp949 + " 2.056");
}

TEST(Cp949, RejectsBytesThatDoNotConvert)
{
    // 0xFF 0xFF is not a CP949 character, so the whole strict conversion fails; the lossy form
    // below puts '?' in place of the bad byte.
    EXPECT_FALSE(util::Cp949::ToUtf8("ab\xFF\xFF").has_value());
    EXPECT_FALSE(util::Cp949::FromUtf8("\xE2\x82").has_value());      // truncated UTF-8
    EXPECT_FALSE(util::Cp949::FromUtf8("\xF0\x9F\x8E\xB5").has_value());  // no CP949 form
    EXPECT_EQ(util::Cp949::ToUtf8Lossy("ab\xFF"), "ab?");
    EXPECT_EQ(util::Cp949::FromUtf8Lossy("x\xF0\x9F\x8E\xB5y").front(), 'x');
}

TEST(Cp949, LiteralConvertsOnceAndStaysTheSame)
{
    // Get must return the same stored string each time, which the address check below confirms.
    static const util::Cp949Literal caption("OBK 코뿔소");
    const std::string& first = caption.Get();
    EXPECT_EQ(first, "OBK \xC4\xDA\xBB\xD4\xBC\xD2");
    EXPECT_EQ(&first, &caption.Get());
}

TEST(Cp949, CutKeepsDoubleByteCharactersWhole)
{
    const std::string text = "ab\xC4\xDA\xBB\xD4";  // "ab코뿔"
    struct Case {
        std::size_t maxBytes;
        std::string_view expected;
    };
    // The text is two ASCII bytes then two 2-byte characters. A limit of 3 or 5 would split a
    // character, so the cut falls back to 2 or 4 bytes.
    for (const Case& c : {Case{0, ""}, Case{2, "ab"}, Case{3, "ab"}, Case{4, "ab\xC4\xDA"}, Case{5, "ab\xC4\xDA"},
                          Case{6, text}, Case{99, text}}) {
        EXPECT_EQ(util::Cp949::CutToBytes(text, c.maxBytes), c.expected) << c.maxBytes;
    }
    // A lone lead byte at the end counts as one byte.
    EXPECT_EQ(util::Cp949::CutToBytes("a\xC4", 2), "a\xC4");
}

}  // namespace
