/*
 * Tests CApiSerial, a byte buffer with a cursor that writes and reads fixed-width integers,
 * NUL-terminated strings and length-prefixed memory blocks. The first test checks each encoding
 * against a named wire vector, and the next checks a full round trip. The rest cover failures: a
 * failed string or block read sets an error flag that stays set. That flag makes later block and
 * fixed-text reads do nothing, while fixed-width reads go on. AssertCapture records which
 * assertion conditions fired, and later tests cover patching, header reservation, fixed-size text
 * fields and copying or attaching buffers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"
#include "tests/vectors/WireVectors.h"

namespace {

// Runs one writer on a fresh serial and returns a copy of exactly the bytes it produced, so no
// case sees bytes left by another.
std::vector<std::uint8_t> Written(const std::function<void(CApiSerial&)>& write)
{
    CApiSerial serial;
    write(serial);
    return {serial.GetData(), serial.GetData() + serial.GetSize()};
}

TEST(CApiSerial, WritesEveryEncodingAsTheVectorsSay)
{
    struct Case {
        const char* vector;
        std::function<void(CApiSerial&)> write;
    };
    // Each case names a wire vector and the writes that must produce it. The empty CApiString and
    // empty CApiMemItem cases show that empty values still have an encoding, and the cp949 case
    // converts UTF-8 text before writing it.
    const Case cases[] = {
        {"serial.int32.1", [](CApiSerial& s) { s.WriteInt(1); }},
        {"serial.int32.-1", [](CApiSerial& s) { s.WriteInt(-1); }},
        {"serial.int32.0x7FFFFFFF", [](CApiSerial& s) { s.WriteInt(INT_MAX); }},
        {"serial.int16.0x1234", [](CApiSerial& s) { s.WriteShort(0x1234); }},
        {"serial.int16.-2", [](CApiSerial& s) { s.WriteShort(-2); }},
        {"serial.byte.0xAB", [](CApiSerial& s) { s.WriteByte(0xAB); }},
        {"serial.int64.0x0102030405060708", [](CApiSerial& s) { s.WriteInt64(0x0102030405060708); }},
        {"serial.int64.-2", [](CApiSerial& s) { s.WriteInt64(-2); }},
        {"serial.string.abc", [](CApiSerial& s) { s.WriteString("abc"); }},
        {"serial.string.empty", [](CApiSerial& s) { s.WriteString(CApiString()); }},
        {"serial.string.cp949", [](CApiSerial& s) { s.WriteString(util::Cp949::FromUtf8Lossy("코뿔소").c_str()); }},
        {"serial.mem.AABBCC",
         [](CApiSerial& s) {
             CApiSerial block;
             const std::uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
             // WriteMem writes these three bytes as a block: an int32 length followed by the
             // bytes, the layout the hostile-length test reads back.
             block.SetBuffer(bytes, 3);
             s.WriteMem(block);
         }},
        {"serial.mem.empty", [](CApiSerial& s) { s.WriteMem(CApiMemItem()); }},
        {"serial.list.a-empty", [](CApiSerial& s) { s.WriteInt(2).WriteString("a").WriteString(""); }},
    };
    for (const auto& c : cases) {
        // Streaming the vector name makes a failing case say which encoding differs.
        EXPECT_EQ(Written(c.write), WireVector(c.vector)) << c.vector;
    }
}

TEST(CApiSerial, ReadsBackWhatItWrote)
{
    CApiSerial serial;
    CApiSerial block;
    block.SetBuffer("xyz", 3);
    // The byte 200 checks that a byte reads back unsigned, and INT64_MIN checks the full 64-bit
    // range. The trailing int shows that the block read consumed exactly its length.
    serial.WriteInt(-7).WriteShort(-3).WriteByte(200).WriteInt64(INT64_MIN).WriteString("문자").WriteMem(block).WriteInt(9);
    // Rewind moves the cursor back to the start; without it every read would begin at the end with
    // nothing left.
    serial.Rewind();
    std::int32_t i = 0;
    std::int16_t s = 0;
    std::uint8_t b = 0;
    std::int64_t l = 0;
    CApiString text;
    CApiSerial readBlock;
    std::int32_t last = 0;
    serial.ReadInt(i).ReadShort(s).ReadByte(b).ReadInt64(l).ReadString(text).ReadMem(readBlock).ReadInt(last);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(l, INT64_MIN);
    EXPECT_STREQ(text, "문자");
    ASSERT_EQ(readBlock.GetSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readBlock.GetData()), 3), "xyz");
    EXPECT_EQ(last, 9);
    // No bytes left and no error prove that each read consumed exactly what its write produced.
    EXPECT_EQ(serial.GetLeft(), 0);
    EXPECT_FALSE(serial.IsError());
}

TEST(CApiSerial, AStringWithoutItsNulSetsTheStickyErrorAndStopsBlockReads)
{
    AssertCapture asserts;
    CApiSerial serial;
    // An int followed by "abc" with no terminator, so ReadString reaches the end without finding a
    // NUL.
    serial.WriteInt(0x00000001).WriteRaw("abc", 3);
    serial.Rewind();
    std::int32_t first = 0;
    serial.ReadInt(first);
    CApiString text("kept");
    serial.ReadString(text);
    EXPECT_TRUE(serial.IsError());
    EXPECT_STREQ(text, "kept");
    // The failed string read leaves the cursor just past the 4-byte int and leaves the target text
    // unchanged.
    EXPECT_EQ(serial.GetPos(), 4);
    EXPECT_TRUE(asserts.Saw("FALSE"));
    EXPECT_TRUE(asserts.Saw("nSize <= nLeft"));

    CApiSerial target;
    target.SetBuffer("old", 3);
    // With the flag set, a block read returns at once, leaving the cursor and the target as they
    // were.
    serial.ReadMem(target);
    EXPECT_EQ(serial.GetPos(), 4) << "a block read does nothing once the flag is set";
    EXPECT_EQ(target.GetSize(), 3);

    std::int16_t still = 0;
    serial.ReadShort(still);
    // The cursor is still at 4, so the short reads 'a' then 'b' as 0x6162, high byte first.
    EXPECT_EQ(still, 0x6162) << "fixed reads go on";
}

TEST(CApiSerial, HostileBlockLengthsFailWithoutMovingTheCursor)
{
    struct Case {
        std::int32_t length;
        bool accepted;
    };
    // Each length is checked against the 3 bytes left. A length of 3 fits and ends at 4 + 3 = 7,
    // and 4 overruns by one. A refused length puts the cursor back to 0, before the length itself,
    // and keeps the target's old bytes.
    const Case cases[] = {{3, true}, {4, false}, {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const auto& c : cases) {
        AssertCapture asserts;
        CApiSerial serial;
        serial.WriteInt(c.length).WriteRaw("abc", 3);
        serial.Rewind();
        CApiSerial target;
        target.SetBuffer("old", 3);
        serial.ReadMem(target);
        EXPECT_EQ(serial.IsError(), !c.accepted) << c.length;
        EXPECT_EQ(serial.GetPos(), c.accepted ? 7 : 0) << c.length;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), 3), c.accepted ? "abc" : "old");
    }
}

TEST(CApiSerial, FixedReadsPastTheEndReadZeroAndSetTheFlag)
{
    AssertCapture asserts;
    CApiSerial serial;
    serial.WriteShort(0x0102);
    serial.Rewind();
    std::int32_t value = 55;
    // Only 2 bytes are left and 4 are needed, so the value is zeroed, the flag is set and the
    // cursor does not move.
    serial.ReadInt(value);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(serial.IsError());
    EXPECT_EQ(serial.GetLeft(), 2);
    EXPECT_TRUE(asserts.Saw("nSize <= nLeft"));

    CApiSerial empty;
    std::int64_t wide = 1;
    // Reading 8 bytes from an empty serial also yields 0.
    empty.ReadInt64(wide);
    EXPECT_EQ(wide, 0);
}

TEST(CApiSerial, PatchingAndHeadersStayInsideTheBuffer)
{
    CApiSerial serial;
    const std::vector<std::uint8_t> ones(12, 0x11);
    serial.SetBuffer(ones.data(), 12);
    // Overwrites 4 bytes at offset 4 of twelve 0x11 bytes without growing the buffer; the test
    // expects the cursor to end at 4.
    serial.PutIntAt(4, 7);
    EXPECT_EQ(std::vector<std::uint8_t>(serial.GetData(), serial.GetData() + 12), WireVector("serial.putintat.4-7"));
    EXPECT_EQ(serial.GetPos(), 4);

    AssertCapture asserts;
    // 9 + 4 = 13 is past the 12 bytes, so the patch is refused with the size assertion and byte 9
    // keeps 0x11.
    serial.PutIntAt(9, 7);
    EXPECT_EQ(serial.GetData()[9], 0x11);
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"m_clsMem.GetSize() >= (nPos + (int)sizeof(int) )"});

    CApiSerial packet;
    // Reserves 28 bytes at the front; they start as zeros so that a header never set sends no
    // stale bytes.
    packet.ReserveHead(28);
    EXPECT_EQ(packet.GetSize(), 28);
    EXPECT_EQ(std::count(packet.GetData(), packet.GetData() + 28, 0), 28) << "a forgotten header sends no old bytes";
    packet.WriteString("body");
    const std::vector<std::uint8_t> header(28, 0xEE);
    // SetHeader overwrites only the reserved 28 bytes, so the body written after them begins at
    // offset 28.
    packet.SetHeader(header.data(), 28);
    EXPECT_EQ(packet.GetData()[27], 0xEE);
    EXPECT_EQ(packet.GetData()[28], 'b');

    CApiSerial tooShort;
    tooShort.WriteInt(1);
    asserts.conditions.clear();
    // The buffer holds 4 bytes, fewer than the 28-byte header, so SetHeader refuses and the first
    // byte of the written int stays.
    tooShort.SetHeader(header.data(), 28);
    EXPECT_TRUE(asserts.Saw("m_clsMem.GetSize() >= nHeaderSize"));
    EXPECT_EQ(tooShort.GetData()[0], 0);
}

TEST(CApiSerial, FixedTextFieldsKeepOnlyTextsThatFit)
{
    CApiSerial serial;
    // 23 characters plus the NUL fill exactly 24 bytes; 24 characters plus the NUL need 25.
    serial.WriteString(std::string(23, 'a').c_str()).WriteString(std::string(24, 'b').c_str()).WriteInt(5);
    serial.Rewind();
    char first[24] = "x";
    char second[24] = "x";
    std::int32_t after = 0;
    // The second text does not fit its 24-byte field, so the field is left empty, yet the cursor
    // still moves past the text to the int.
    serial.ReadFixedString(first, 24).ReadFixedString(second, 24).ReadInt(after);
    EXPECT_EQ(std::string(first), std::string(23, 'a'));
    EXPECT_EQ(std::string(second), "");
    EXPECT_EQ(after, 5) << "the long text is still read past";
}

TEST(CApiSerial, AFailedFixedTextReadLeavesTheFieldAsItWas)
{
    AssertCapture asserts;
    CApiSerial serial;
    serial.WriteRaw("abc", 3);
    serial.Rewind();
    char unterminated[24] = "kept";
    char afterwards[24] = "also kept";
    // The first read finds no NUL and sets the flag, so the second read leaves its field
    // untouched.
    serial.ReadFixedString(unterminated, 24).ReadFixedString(afterwards, 24);
    EXPECT_TRUE(asserts.Saw("nSize <= nLeft"));
    EXPECT_EQ(std::string(unterminated), "kept");
    EXPECT_EQ(std::string(afterwards), "also kept") << "read while the error flag is set";
}

TEST(CApiSerial, CopyAndAttachKeepBytesAndCursor)
{
    CApiSerial source;
    source.WriteInt(1).WriteInt(2);
    source.Rewind();
    std::int32_t first = 0;
    source.ReadInt(first);
    CApiSerial copy;
    // Copy takes both the bytes and the cursor, so the copy resumes at the second int.
    copy.Copy(source);
    std::int32_t second = 0;
    copy.ReadInt(second);
    EXPECT_EQ(second, 2);

    CApiMemItem bytes;
    bytes.Append("\x00\x00\x00\x09", 4);
    CApiSerial attached;
    // AttachMem moves the bytes out of the item, leaving it empty, and puts the cursor at the end;
    // Rewind is needed before reading.
    attached.AttachMem(bytes);
    EXPECT_EQ(bytes.GetSize(), 0);
    EXPECT_EQ(attached.GetLeft(), 0) << "attached bytes are ready for appending";
    attached.Rewind();
    std::int32_t nine = 0;
    attached.ReadInt(nine);
    EXPECT_EQ(nine, 9);
}

}  // namespace
