/*
 * Tests ProfileData, which holds sections of named text or integer values, and MemoryProfileStore
 * built on it. Serialize writes "[section]" headers and lines of "name"="text" or "name"=dword:hex
 * with texts in UTF-8, and Parse reads that back, skipping lines it cannot read. Names of sections
 * and values ignore case. The store tests cover defaults, reads of the wrong kind, nested batches
 * committing once, and failed writes.
 */
#include <gtest/gtest.h>

#include "Lib/util/Util.h"
#include "platform/Platform.h"
#include "platform/headless/MemoryProfileStore.h"

namespace {

using platform::ProfileData;
using platform::ProfileValue;

TEST(ProfileData, SerializesAndParsesBackEveryKindOfValue)
{
    // The value holds CP949 bytes, and the file is checked for the UTF-8 spelling, so Serialize
    // converts. The quotes and backslash must survive escaping for the round trip to be equal.
    const std::string korean = util::Cp949::FromUtf8Lossy("코뿔소 \"따옴표\" \\ 끝");
    ProfileData data;
    data.Set("2.0", "Channel", ProfileValue::Text(korean));
    data.Set("2.0", "Volume", ProfileValue::Integer(50));
    data.Set("2.0", "UserChatEmoticon", ProfileValue::Integer(-1));
    data.Set("2.0\\skin", "skin1", ProfileValue::Text("skin1;1.0;name;http://127.0.0.1/a.zip;12;"));
    data.Set("2.0", "Broken", ProfileValue::Text("\xFF\xFE line\nbreak"));
    data.Set("2.0", "Empty", ProfileValue::Text(""));

    const std::string file = data.Serialize();
    EXPECT_NE(file.find("코뿔소"), std::string::npos) << "texts are stored as UTF-8";
    // Equality covers every value, including the empty text and the text with a line break.
    EXPECT_EQ(ProfileData::Parse(file), data);
}

TEST(ProfileData, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    ProfileData data;
    data.Set("2.0\\Skin", "SKIN3", ProfileValue::Text("a"));
    // The second Set differs only in case and overwrites the first value. Find accepts a third
    // spelling, and Serialize keeps the first spelling, "SKIN3".
    data.Set("2.0\\skin", "skin3", ProfileValue::Text("b"));
    ASSERT_NE(data.Find("2.0\\SKIN", "Skin3"), nullptr);
    EXPECT_EQ(data.Find("2.0\\SKIN", "Skin3")->text, "b");
    EXPECT_NE(data.Serialize().find("\"SKIN3\"=\"b\""), std::string::npos);
}

TEST(ProfileData, SkipsLinesItCannotRead)
{
    const auto data = ProfileData::Parse(
        "\"orphan\"=\"before any section\"\n[2.0]\r\n\"good\"=dword:00000010\r\n\"bad\"=dword:xyz\n"
        "garbage line\n\"unterminated=\"x\n\"text\"=\"ok\"\n");
    ASSERT_NE(data.Find("2.0", "good"), nullptr);
    EXPECT_EQ(data.Find("2.0", "good")->integer, 16);
    EXPECT_EQ(data.Find("2.0", "text")->text, "ok");
    EXPECT_EQ(data.Find("2.0", "bad"), nullptr);
    EXPECT_EQ(data.Find("2.0", "orphan"), nullptr);
}

TEST(ProfileStore, ReadsDefaultsForMissingValuesAndForTheOtherKind)
{
    platform::MemoryProfileStore store;
    store.WriteString("2.0", "Volume", "loud");
    store.WriteInt("2.0", "Trans", 80);
    // Volume was written as a text, so reading it as an integer gives the default, and Trans read
    // as a text likewise.
    EXPECT_EQ(store.GetInt("2.0", "Volume", 50), 50);
    EXPECT_EQ(store.GetString("2.0", "Trans", "x"), "x");
    EXPECT_EQ(store.GetInt("2.0", "TRANS", 100), 80);
    EXPECT_EQ(store.GetString("2.0", "Missing", "dflt"), "dflt");
    EXPECT_FALSE(store.HasValue("2.0", "Missing"));
}

TEST(ProfileStore, BatchStoresOnceAndReadsItsOwnPendingWrites)
{
    platform::MemoryProfileStore store;
    {
        // Nested batches: writes stay pending and readable, and nothing is committed until the
        // outermost batch ends. A write outside any batch commits on its own, giving 2.
        platform::ProfileBatch outer(store);
        store.WriteInt("2.0", "a", 1);
        {
            platform::ProfileBatch inner(store);
            store.WriteString("2.0", "b", "x");
        }
        EXPECT_EQ(store.CommitCount(), 0);
        EXPECT_EQ(store.GetString("2.0", "b", ""), "x");
    }
    EXPECT_EQ(store.CommitCount(), 1);
    store.WriteInt("2.0", "c", 3);
    EXPECT_EQ(store.CommitCount(), 2);

    store.SetFailWrites(true);
    // With writes set to fail, WriteInt answers false and the value is not kept.
    EXPECT_FALSE(store.WriteInt("2.0", "d", 4));
    EXPECT_FALSE(store.HasValue("2.0", "d"));
}

}  // namespace
