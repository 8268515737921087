/*
 * Tests the pointer arrays. CApiPtrArray grows fourfold through powers of two from 16 and refuses
 * indexes outside its elements, and CApiCursorArray hands its elements out in turn. CApiObjArray
 * owns and serializes records, and CApiStringArray serializes strings. The read tests feed counts
 * that do not match the bytes and check that a count is trusted only as far as the bytes left go,
 * with the exact condition text reported.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Lib/util/CApiCursorArray.h"
#include "Lib/util/CApiObjArray.h"
#include "Lib/util/CApiPtrArray.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/CApiStringArray.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The report for any index outside 0 to size minus one.
const char kRange[] = "0 <= nIndex && nIndex < m_nSize";

TEST(CApiPtrArray, GrowsFourfoldAlongThePowersOfTwo)
{
    struct Case {
        int adds;
        int capacity;
    };
    // The capacities run 16, 64, 256, 1024, each four times the last, so 257 adds pass 256 and
    // land in 1024.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 64}, {64, 64}, {65, 256}, {257, 1024}};
    std::vector<int> values(257);
    for (const auto& c : cases) {
        CApiPtrArray<int> array;
        for (int i = 0; i < c.adds; ++i) {
            ASSERT_EQ(array.Add(&values[static_cast<size_t>(i)]), i);
        }
        EXPECT_EQ(array.GetAllocSize(), c.capacity) << c.adds;
        for (int i = 0; i < c.adds; ++i) {
            ASSERT_EQ(array[i], &values[static_cast<size_t>(i)]) << "copied over on growth, " << c.adds;
        }
    }

    struct Growth {
        int from;
        int to;
    };
    // Beyond 2^30 the int32 series would wrap, so growth is refused there.
    const Growth growths[] = {{0, 16}, {16, 64}, {20, 128}, {64, 256}, {1 << 28, 1 << 30}, {(1 << 28) + 1, -1},
                              {1 << 30, -1}, {INT_MAX, -1}};
    // The next capacity is four times the current rounded up to a power of two, or 16 from zero:
    // 20 gives 80, rounded to 128, while 2^28 + 1 would need more than 2^30.
    for (const auto& g : growths) {
        EXPECT_EQ(CApiPtrArray<int>::GrowCapacity(g.from), g.to) << g.from;
    }
}

TEST(CApiPtrArray, RefusesIndexesOutsideTheElements)
{
    AssertCapture asserts;
    int a = 1, b = 2, c = 3;
    CApiPtrArray<int> array;
    // An empty array has no element 0.
    EXPECT_EQ(array.GetAt(0), nullptr);
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    // Each bad index makes GetAt, operator[], SetAt and RemoveAt report once, four reports in all.
    for (const int index : {-1, 3, INT_MAX, INT_MIN}) {
        asserts.conditions.clear();
        EXPECT_EQ(array.GetAt(index), nullptr) << index;
        EXPECT_EQ(array[index], nullptr) << index;
        EXPECT_FALSE(array.SetAt(index, &a)) << index;
        EXPECT_FALSE(array.RemoveAt(index)) << index;
        EXPECT_EQ(asserts.conditions, std::vector<std::string>(4, kRange)) << index;
    }
    EXPECT_EQ(array.GetSize(), 3);

    asserts.conditions.clear();
    EXPECT_EQ(array.Find(&b), 1);
    // RemoveAt shifts the later elements down by one.
    ASSERT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[0], &b);
    EXPECT_EQ(array[1], &c);
    EXPECT_EQ(array.Find(&a), -1);
    ASSERT_TRUE(array.SetAt(1, &a));
    EXPECT_EQ(array.Find(&a), 1);
    array.RemoveAll();
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(a + b + c, 6) << "the elements are not the array's";
    EXPECT_TRUE(asserts.conditions.empty());
}

TEST(CApiCursorArray, HandsOutInTurnAndNothingWhenEmpty)
{
    AssertCapture asserts;
    int a = 1, b = 2, c = 3;
    CApiCursorArray<int> array;
    EXPECT_EQ(array.GetNext(), nullptr);
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    // Three elements asked for five times wrap back to the first after the last.
    const std::vector<int*> expected = {&a, &b, &c, &a, &b};
    std::vector<int*> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        seen.push_back(array.GetNext());
    }
    EXPECT_EQ(seen, expected);
    // The cursor stands at c; removing b and c leaves it past the end.
    array.RemoveAt(2);
    array.RemoveAt(1);
    // With the cursor past the end, GetNext starts over at element 0, and with one element left it
    // returns that element each time.
    EXPECT_EQ(array.GetNext(), &a);
    EXPECT_EQ(array.GetNext(), &a);
    array.RemoveAll();
    EXPECT_EQ(array.GetNext(), nullptr);
    EXPECT_TRUE(asserts.conditions.empty());
}

// A record serializes one 32-bit integer and counts live instances, so the tests can see which
// records the array deletes.
struct Record : CApiSerialObj {
    Record() { ++live; }
    explicit Record(std::int32_t value) : n(value) { ++live; }
    ~Record() override { --live; }

    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        if (bWrite) {
            clsSerial.WriteInt(n);
        } else {
            clsSerial.ReadInt(n);
        }
    }
    void Trace(CApiString* pStr) override
    {
        const std::string line = "n = " + std::to_string(n) + "\r\n";
        if (pStr != nullptr) {
            *pStr += line.c_str();
        } else {
            ApiTraceGlobal(line.c_str());
        }
    }

    std::int32_t n = 0;
    static int live;
};

// live is shared by every test in this file, so each test must end with no records alive.
int Record::live = 0;

std::vector<std::int32_t> Values(const CApiObjArray<Record>& array)
{
    std::vector<std::int32_t> values;
    for (int i = 0; i < array.GetSize(); ++i) {
        values.push_back(array[i]->n);
    }
    return values;
}

// Writes each word most significant byte first, the order in which the serializer reads counts and
// integers in these tests.
std::vector<std::uint8_t> BigEndian(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t w : words) {
        bytes.insert(bytes.end(), {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)});
    }
    return bytes;
}

TEST(CApiObjArray, RoundTripsAndOwnsItsRecords)
{
    {
        CApiObjArray<Record> out;
        for (const std::int32_t n : {5, -6, 0x7FFFFFFF}) {
            ASSERT_GE(out.Add(std::make_unique<Record>(n)), 0);
        }
        CApiSerial serial;
        out.Serialize(true, serial);
        // A 4-byte count plus three 4-byte values.
        EXPECT_EQ(serial.GetSize(), 16);

        CApiObjArray<Record> in;
        in.Add(std::make_unique<Record>(99));
        serial.Rewind();
        // Reading into a nonempty array replaces its content.
        in.Serialize(false, serial);
        EXPECT_FALSE(serial.IsError());
        EXPECT_EQ(Values(in), (std::vector<std::int32_t>{5, -6, 0x7FFFFFFF}));
        EXPECT_EQ(Record::live, 6) << "the record read over is deleted";

        EXPECT_TRUE(in.RemoveAt(1));
        EXPECT_EQ(Record::live, 5);
        CApiString text;
        in.Trace(&text);
        // Trace writes an Index line before each record's own lines.
        EXPECT_STREQ(text.GetData(), "Index = 0\r\nn = 5\r\nIndex = 1\r\nn = 2147483647\r\n");
        in.Trace(nullptr);
        // With no string given, the trace goes to the global trace buffer.
        EXPECT_NE(ApiTraceSnapshot().find("Index = 1\r\n"), std::string::npos);
    }
    // Leaving the scope destroys both arrays and, with them, the five records left.
    EXPECT_EQ(Record::live, 0);
}

TEST(CApiObjArray, ReadTrustsTheCountOnlyAsFarAsTheBytesGo)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int32_t> values;
        const char* reported;
    };
    // 0x7FFFFFFF records cannot fit in the 4 bytes left, a count with the top bit set is negative,
    // and two bytes are too few for a count; none of these adds a record.
    const Case cases[] = {
        {"hostile count", BigEndian({0x7FFFFFFF, 7}), {}, "nCount <= clsSerial.GetLeft()"},
        {"negative count", BigEndian({0xFFFFFFFF, 7}), {}, "0 <= nCount"},
        {"no count", {0, 0}, {}, nullptr},
        {"empty", BigEndian({0}), {}, nullptr},
        // Two records announced, one and a half present: the broken one is dropped.
        {"short record", {0, 0, 0, 2, 0, 0, 0, 7, 0, 0}, {7}, nullptr},
        {"bytes left over", BigEndian({1, 7, 8}), {7}, nullptr},
    };
    for (const auto& c : cases) {
        AssertCapture asserts;
        CApiObjArray<Record> array;
        CApiSerial serial;
        serial.SetBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()));
        // A short or overstated stream must leave only the records that were read whole.
        array.Serialize(false, serial);
        EXPECT_EQ(Values(array), c.values) << c.name;
        if (c.reported != nullptr) {
            EXPECT_EQ(asserts.conditions, std::vector<std::string>{c.reported}) << c.name;
        }
        // Where no report is named, one report or none is accepted.
        EXPECT_LE(asserts.conditions.size(), 1u) << c.name;
    }
    EXPECT_EQ(Record::live, 0);
}

TEST(CApiStringArray, RoundTripsTracesAndBoundsTheCount)
{
    CApiStringArray out;
    // The third string is four bytes with the high bit set, carried as they are.
    for (const char* text : {"one", "", "\xC7\xD1\xB1\xDB"}) {
        ASSERT_GE(out.Add(text), 0);
    }
    CApiSerial serial;
    out.Serialize(true, serial);
    // A 4-byte count, then each string with its terminating zero: 4, 1 and 5 bytes.
    EXPECT_EQ(serial.GetSize(), 4 + 4 + 1 + 5);

    CApiStringArray in;
    in.Add("stale");
    serial.Rewind();
    in.Serialize(false, serial);
    ASSERT_EQ(in.GetSize(), 3);
    EXPECT_STREQ(in[0]->GetData(), "one");
    EXPECT_STREQ(in[1]->GetData(), "");
    EXPECT_STREQ(in[2]->GetData(), "\xC7\xD1\xB1\xDB");
    CApiString text;
    in.Trace(&text);
    // The empty string traces as an empty line.
    EXPECT_STREQ(text.GetData(), "Index = 0\r\none\r\nIndex = 1\r\n\r\nIndex = 2\r\n\xC7\xD1\xB1\xDB\r\n");

    struct Case {
        std::vector<std::uint8_t> bytes;
        int size;
        bool error;
        const char* reported;
    };
    // A count of 0x7FFFFFFF with 4 bytes left, a count of -2, and three strings announced where
    // the last lacks its zero, so only two are kept and the serializer is in error.
    const Case cases[] = {
        {{0x7F, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0}, 0, true, "nCount <= clsSerial.GetLeft()"},
        {{0xFF, 0xFF, 0xFF, 0xFE, 'a', 0}, 0, true, "0 <= nCount"},
        {{0, 0, 0, 3, 'a', 0, 'b', 0, 'c'}, 2, true, nullptr},
    };
    for (const auto& c : cases) {
        AssertCapture asserts;
        CApiSerial hostile;
        hostile.SetBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()));
        // The same array is reused, so each read must replace whatever the one before it left.
        in.Serialize(false, hostile);
        EXPECT_EQ(in.GetSize(), c.size) << c.size;
        EXPECT_EQ(hostile.IsError(), c.error) << c.size;
        if (c.reported != nullptr) {
            EXPECT_EQ(asserts.conditions, std::vector<std::string>{c.reported});
        }
    }
}

}  // namespace
