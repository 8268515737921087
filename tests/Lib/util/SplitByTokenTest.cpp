/*
 * Checks SplitByToken, which appends the parts of a text split at a token to an existing
 * CApiStringArray and returns the array's new size. Empty parts are kept. An empty token is
 * refused with an assertion check, and ApiTraceField appends one "name = value" line per field.
 */
#include <gtest/gtest.h>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// Copies each element's text out so whole results compare as vectors.
std::vector<std::string> Parts(const CApiStringArray& list)
{
    std::vector<std::string> parts;
    for (int i = 0; i < list.GetSize(); ++i) {
        parts.emplace_back(list.GetAt(i)->GetData());
    }
    return parts;
}

TEST(SplitByToken, KeepsEveryPartIncludingEmptyOnes)
{
    struct Case {
        const char* text;
        const char* token;
        bool noCase;
        std::vector<std::string> parts;
    };
    // Only the last cases depend on case: "AND" is a token only when noCase is set. Empty text
    // still yields one empty part, and "==" shows tokens longer than one character.
    const Case cases[] = {
        {"a,b,,c", ",", false, {"a", "b", "", "c"}},
        {",a,", ",", false, {"", "a", ""}},
        {"", ",", false, {""}},
        {"oneANDtwoandthree", "and", false, {"oneANDtwo", "three"}},
        {"oneANDtwoandthree", "and", true, {"one", "two", "three"}},
        {"k==v", "==", false, {"k", "v"}},
    };
    for (const auto& c : cases) {
        CApiStringArray list;
        // The entry added first shows that parts are appended, so the count returned is the parts
        // plus one.
        list.Add("kept");
        EXPECT_EQ(SplitByToken(list, c.noCase, c.text, c.token), static_cast<int>(c.parts.size()) + 1) << c.text;
        auto parts = Parts(list);
        parts.erase(parts.begin());
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    AssertCapture asserts;
    CApiStringArray list;
    // An empty token gives 0 and fires the "nTokenLen > 0" check instead of splitting.
    EXPECT_EQ(SplitByToken(list, false, "a", ""), 0);
    EXPECT_TRUE(asserts.Saw("nTokenLen > 0"));
}

TEST(ApiTraceField, WritesOneLineAField)
{
    CApiString text;
    // Numbers and strings alike end up as "name = value" followed by CRLF.
    ApiTraceField(&text, "m_nPort", 8080);
    ApiTraceField(&text, "m_strIP", "127.0.0.1");
    EXPECT_STREQ(text, "m_nPort = 8080\r\nm_strIP = 127.0.0.1\r\n");
}

}  // namespace
