/*
 * Checks the quarantine list of socket registrations. Each pair of handle and second number is
 * added once and found until it has aged past the given limit. The list also answers by second
 * number alone, traces its counts and forgets everything on RemoveAll. The whole sequence runs
 * once from tick 5000 and once from just below the 32-bit wrap, so the ages must hold as unsigned
 * differences across it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Lib/socket/CApiSockGarbageList.h"
#include "Lib/util/CApiString.h"

namespace {

TEST(CApiSockGarbageList, KeepsEachRegistrationOnceUntilItHasAged)
{
    // The same rules on both sides of the tick's wrap.
    for (const std::uint32_t uStart : {std::uint32_t{5000}, std::uint32_t{0xFFFFFFF0}}) {
        CApiSockGarbageList list;
        EXPECT_EQ(list.Add(CApiSockUni(7, 1), uStart), 1);
        EXPECT_EQ(list.Add(CApiSockUni(7, 1), uStart + 5), 0) << "already quarantined";
        EXPECT_EQ(list.Add(CApiSockUni(7, 2), uStart + 1), 1) << "the handle again, another registration";
        EXPECT_EQ(list.Add(CApiSockUni(9, 1), uStart + 2), 1);
        EXPECT_EQ(list.Add(CApiSockUni(-1, -1), uStart + 3), 1);
        EXPECT_TRUE(list.Find(CApiSockUni(7, 2)));
        EXPECT_FALSE(list.Find(CApiSockUni(9, 2)));
        EXPECT_TRUE(list.HasUnique(1));
        EXPECT_FALSE(list.HasUnique(3));

        // An entry goes once its age reaches the limit. At uStart + 180002 the first two are
        // 180002 and 180001 ms old and go, while (9, 1) at 180000 ms stays. At uStart + 180000
        // even the oldest is short of 180001.
        EXPECT_EQ(list.Expire(uStart + 180000, 180001), 0);
        EXPECT_EQ(list.Expire(uStart + 180002, 180001), 2) << "the oldest two; the third is 180000 ms old";
        EXPECT_FALSE(list.Find(CApiSockUni(7, 1)));
        EXPECT_TRUE(list.Find(CApiSockUni(9, 1)));
        // (9, 1) still carries second number 1, so the lookup by that number holds after (7, 1) is
        // gone.
        EXPECT_TRUE(list.HasUnique(1));
        EXPECT_EQ(list.GetCount(), 2);

        CApiString text;
        list.Trace(&text);
        EXPECT_EQ(text.View(), "SockGarbage = 2\r\nCApiSockGarbageList.Hash = 2\r\n");

        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.HasUnique(1));
        EXPECT_EQ(list.Add(CApiSockUni(7, 1), uStart), 1) << "forgotten entries can come back";
    }
}

}  // namespace
