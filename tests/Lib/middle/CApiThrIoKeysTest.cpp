/*
 * Checks CApiThrIoKeys: AddKey trims whitespace, keeps at most nSize-1 bytes without splitting a
 * double-byte character, and switches GetMode from 0 to enModeKeys. Four keys fit, and a fifth is
 * refused with an assertion report.
 */
#include <gtest/gtest.h>

#include <string>

#include "Lib/middle/CApiThrIoKeys.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

struct KeyRow {
    std::string strText;
    int nSize;
    std::string strKept;
};

TEST(CApiThrIoKeys, KeepsEachKeyTrimmedAndCutToOneByteLessThanItsSize)
{
    // These are 30 bytes, so with size 20 only the first 19 are kept.
    const std::string strThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const KeyRow aRows[] = {
        {strThirty, 20, strThirty.substr(0, 19)},
        {" \t user7 \r\n", 20, "user7"},
        {"", 20, ""},
        {"user7", 1, ""},
        // The last double-byte character would be cut in half at byte 19: it goes whole.
        {std::string(18, 'a') + "\xB0\xA1", 20, std::string(18, 'a')},
        {std::string(17, 'a') + "\xB0\xA1", 20, std::string(17, 'a') + "\xB0\xA1"},
    };
    for (const KeyRow& row : aRows) {
        CApiThrIoKeys clsKeys;
        EXPECT_EQ(clsKeys.GetMode(), 0);
        // Size 1 leaves room only for the terminator, so the kept key is empty.
        ASSERT_TRUE(clsKeys.AddKey(row.strText.c_str(), row.nSize)) << row.strText;
        EXPECT_EQ(clsKeys.GetMode(), CApiThrIoKeys::enModeKeys);
        EXPECT_EQ(clsKeys.GetKey(0), row.strKept);
    }
}

TEST(CApiThrIoKeys, ReportsAndDropsAFifthKey)
{
    AssertCapture clsReports;
    CApiThrIoKeys clsKeys;
    for (const char* pKey : {"room", "user", "PulseFM", "LarkFM"}) {
        EXPECT_TRUE(clsKeys.AddKey(pKey, 20));
    }
    // The fifth key fails, raises one report, and leaves the count at enCount (four, as the loop
    // shows), so index 4 yields null.
    EXPECT_FALSE(clsKeys.AddKey("fifth", 20));
    EXPECT_EQ(clsReports.conditions, std::vector<std::string>{"m_nCount < enCount"});
    EXPECT_EQ(clsKeys.GetCount(), CApiThrIoKeys::enCount);
    EXPECT_STREQ(clsKeys.GetKey(3), "LarkFM");
    EXPECT_EQ(clsKeys.GetKey(4), nullptr);
}

}  // namespace
