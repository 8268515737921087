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
    EXPECT_FALSE(util::Cp949::ToUtf8("ab\xFF\xFF").has_value());
    EXPECT_FALSE(util::Cp949::FromUtf8("\xE2\x82").has_value());      // truncated UTF-8
    EXPECT_FALSE(util::Cp949::FromUtf8("\xF0\x9F\x8E\xB5").has_value());  // no CP949 form
    EXPECT_EQ(util::Cp949::ToUtf8Lossy("ab\xFF"), "ab?");
    EXPECT_EQ(util::Cp949::FromUtf8Lossy("x\xF0\x9F\x8E\xB5y").front(), 'x');
}

TEST(Cp949, LiteralConvertsOnceAndStaysTheSame)
{
    static const util::Cp949Literal caption("OBK 코뿔소");
    const std::string& first = caption.Get();
    EXPECT_EQ(first, "OBK \xC4\xDA\xBB\xD4\xBC\xD2");
    EXPECT_EQ(&first, &caption.Get());
}

}  // namespace
