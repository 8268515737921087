/*
 * Tests the integer- and string-keyed hash tables over their shared base: buckets made on first
 * use, chaining of colliding keys, refusal of bucket indexes outside the table, and comparison of
 * string keys by text. Each test collects precondition reports with an AssertCapture, so a refused
 * call must both return failure and report the exact condition text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/util/CApiIntHash.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/CApiStringHash.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The report given when Hash returns an index outside 0 to table size minus one.
const char kBucketRange[] = "0 <= nIndex && nIndex < m_nHashTableSize";

// Every key lands in bucket 3, except keys that ask for a bucket outside the table.
class CollidingHash : public CApiIntHash {
protected:
    // A negative key is returned as its own bucket index, so such keys drive the range check while
    // every other key shares one chain.
    int Hash(std::int64_t nKey) const override { return nKey < 0 ? static_cast<int>(nKey) : 3; }
};

TEST(CApiBaseHash, InsertRemoveFindAndLazyBuckets)
{
    AssertCapture asserts;
    CApiIntHash hash;
    std::int64_t value = 42;
    // Find on a table with no buckets fails and leaves the out value untouched.
    EXPECT_FALSE(hash.Find(7, value)) << "nothing to find before the buckets exist";
    EXPECT_EQ(hash.GetHashTableSize(), 0);
    EXPECT_EQ(value, 42);

    struct Step {
        const char* op;
        std::int64_t key;
        std::int64_t value;
        int result;
    };
    const Step steps[] = {
        {"remove", 7, 0, 0},  // the first use makes 1024 buckets
        {"insert", 7, 70, 1},
        {"insert", 7, 71, 0},  // present: the value stays
        {"insert", -7, -70, 1},
        {"insert", 7 + 1024, 1031, 1},  // same bucket as 7
        {"insert", INT64_MIN, 1, 1},
        {"insert", INT64_MAX, 2, 1},
        {"remove", 8, 0, 0},
        {"remove", 7 + 1024, 0, 1},
        {"remove", 7 + 1024, 0, 0},
    };
    for (const auto& s : steps) {
        // Insert returns 1 only for a key not yet present; Remove returns 1 only when the key was
        // there.
        const int result = std::string(s.op) == "insert" ? hash.Insert(s.key, s.value) : hash.Remove(s.key);
        EXPECT_EQ(result, s.result) << s.op << " " << s.key;
    }
    EXPECT_EQ(hash.GetHashTableSize(), 1024);
    // Of six inserts the repeated 7 was refused and 1031 was later removed, leaving 7, -7,
    // INT64_MIN and INT64_MAX.
    EXPECT_EQ(hash.GetCount(), 4);
    struct Lookup {
        std::int64_t key;
        bool found;
        std::int64_t value;
    };
    // Key 7 keeps 70 from its first insert; 1031 shared 7's bucket, so finding 7 but not 1031
    // shows removing one chain entry keeps the other.
    const Lookup lookups[] = {{7, true, 70}, {-7, true, -70}, {1031, false, 0}, {INT64_MIN, true, 1},
                              {INT64_MAX, true, 2}, {8, false, 0}};
    for (const auto& l : lookups) {
        value = 0;
        EXPECT_EQ(hash.Find(l.key, value), l.found) << l.key;
        EXPECT_EQ(value, l.value) << l.key;
    }
    // A table that already has buckets cannot be sized again, and that refusal is the only report
    // in this test.
    EXPECT_FALSE(hash.InitHashTable(16));
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{"m_ppHashTbl == NULL"});
}

TEST(CApiBaseHash, ChainsCollisionsAndRefusesBucketsOutsideTheTable)
{
    AssertCapture asserts;
    CollidingHash hash;
    // Eight buckets are made, but the colliding hash sends every key to bucket 3, so all 300 keys
    // form a single chain.
    ASSERT_TRUE(hash.InitHashTable(8));
    for (std::int64_t key = 0; key < 300; ++key) {
        ASSERT_EQ(hash.Insert(key, key * 10), 1) << key;
    }
    EXPECT_EQ(hash.Insert(150, 0), 0);
    // Taking out every second key removes entries that sit between ones that stay.
    for (std::int64_t key = 0; key < 300; key += 2) {
        ASSERT_EQ(hash.Remove(key), 1) << key;
    }
    EXPECT_EQ(hash.GetCount(), 150);
    for (std::int64_t key = 0; key < 300; ++key) {
        std::int64_t value = -1;
        // A failed Find leaves value at its -1.
        EXPECT_EQ(hash.Find(key, value), key % 2 == 1) << key;
        EXPECT_EQ(value, key % 2 == 1 ? key * 10 : -1) << key;
    }
    // The odd keys go from 299 down, so the chain is emptied in the reverse of insert order.
    for (std::int64_t key = 299; key > 0; key -= 2) {
        ASSERT_EQ(hash.Remove(key), 1) << key;
    }
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_TRUE(asserts.conditions.empty());

    std::int64_t value = 0;
    // Key -1 hashes to bucket -1 and -8 to bucket -8, so Insert, Remove and Find each report the
    // range condition once, three reports in all.
    EXPECT_EQ(hash.Insert(-1, 1), 0);
    EXPECT_EQ(hash.Remove(-8), 0);
    EXPECT_FALSE(hash.Find(-1, value));
    EXPECT_EQ(asserts.conditions, std::vector<std::string>(3, kBucketRange));
}

TEST(CApiStringHash, KeysCompareByText)
{
    AssertCapture asserts;
    CApiStringHash hash;
    const CApiString one("one");
    // A text of four bytes above 0x7F, to show such bytes hash and compare like any other.
    const CApiString korean("\xC7\xD1\xB1\xDB");
    const CApiString empty;
    const CApiString sameAsOne("one");
    EXPECT_EQ(hash.Insert(CApiStringHash::Key(&one), 1), 1);
    EXPECT_EQ(hash.Insert(CApiStringHash::Key(&korean), 2), 1);
    EXPECT_EQ(hash.Insert(CApiStringHash::Key(&empty), 3), 1);
    // sameAsOne is a different object with the same text as one, so the insert is refused as a
    // duplicate and value 1 stays.
    EXPECT_EQ(hash.Insert(CApiStringHash::Key(&sameAsOne), 4), 0);
    std::int64_t value = 0;
    EXPECT_TRUE(hash.Find(CApiStringHash::Key(&sameAsOne), value));
    EXPECT_EQ(value, 1);
    const CApiString other("One");
    // Comparison is case-sensitive: One does not find one.
    EXPECT_FALSE(hash.Find(CApiStringHash::Key(&other), value));
    EXPECT_EQ(hash.Remove(CApiStringHash::Key(&sameAsOne)), 1);
    // The empty string is a key of its own and survives the removal of one.
    EXPECT_TRUE(hash.Find(CApiStringHash::Key(&empty), value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(asserts.conditions.empty());
    // A key with no string is refused through the bucket range report, and nothing else is
    // reported.
    EXPECT_EQ(hash.Insert(CApiStringHash::Key(nullptr), 5), 0);
    EXPECT_EQ(asserts.conditions, std::vector<std::string>{kBucketRange});
}

}  // namespace
