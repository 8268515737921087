#include <gtest/gtest.h>

#include "Lib/util/Util.h"

namespace {

TEST(TextCase, FoldsAsciiOnlyAndStepsOverDoubleByteCharacters)
{
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    // 0xB0 0x41 is a double-byte character whose trail byte looks like 'A'; folding it would wrongly make it
    // equal to 0xB0 0x61.
    const Case cases[] = {
        {"WorldCup", "worldcup", true},
        {"_COMMON_", "_common_", true},
        {"skin1", "skin11", false},
        {"\xB0\x41", "\xB0\x61", false},
        {"\xB0\x41x", "\xB0\x41X", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(util::StartsWithNoCase("AutoStart", "auto"));
    EXPECT_FALSE(util::StartsWithNoCase("au", "auto"));
    EXPECT_EQ(util::ToLowerAscii("SKIN\xB0\x41Z"), "skin\xB0\x41z");
}

}  // namespace
