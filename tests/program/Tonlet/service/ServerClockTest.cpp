/*
 * Checks the server clock. One Tick asks servertimeurl for a tonlet.servertime stamp. From then on
 * the time is that stamp plus the milliseconds counted by the fake platform clock. Until the clock
 * has asked, or when the answer can't be read, the local time is the base.
 */
#include "program/Tonlet/service/ServerClock.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

using ServerClockTest = ServiceQueriesFixture;

// The virtual desktop's local time at the start of every test.
constexpr const char* kLocalStart = "20260302090000";

TEST_F(ServerClockTest, TheServersTimeRunsOnWithTheTicksAcrossDaysAndMonths)
{
    struct Case {
        const char* answer;
        std::uint32_t laterMs;
        const char* now;
    };
    // A twelve-digit stamp gets zero seconds, and 1999 ms adds only one whole second. Markup and
    // other lines around the stamp are ignored. 90 000 ms after 23:59:30 on a month's last day
    // lands on 00:01:00 of the next month.
    const Case cases[] = {
        {"tonlet.servertime=202603021200\n", 0, "20260302120000"},
        {"tonlet.servertime=202603021200\n", 1999, "20260302120001"},
        {"<p>tonlet.servertime=20260302235959</p>\n", 1000, "20260303000000"},
        {"x=1\ntonlet.servertime=20260331235930\n", 90'000, "20260401000100"},
    };
    for (const Case& c : cases) {
        Answer("servertimeurl", c.answer);
        // A fresh clock for each case, so each Tick asks again.
        g_serverClock = ServerClock();
        g_serverClock.Tick(session.get());
        platform.clock.SleepMs(c.laterMs);
        EXPECT_EQ(g_serverClock.NowStamp(), c.now) << c.answer;
    }
}

TEST_F(ServerClockTest, TheClockAsksOnceAndThenOnlyCounts)
{
    Answer("servertimeurl", "tonlet.servertime=20260302120000\n");
    EXPECT_EQ(g_serverClock.NowStamp(), kLocalStart) << "local time until asked";
    EXPECT_TRUE(platform.http.Requests().empty());
    for (int second = 0; second < 3; ++second) {
        g_serverClock.Tick(session.get());
        platform.clock.SleepMs(1000);
    }
    // Only the first of the three ticks sends a request; the three seconds slept move the server
    // base to 12:00:03.
    EXPECT_EQ(platform.http.Requests().size(), 1u);
    EXPECT_EQ(g_serverClock.Now(), At("20260302120003"));
}

TEST_F(ServerClockTest, AnUnreadableServerTimeLeavesTheLocalTimeAsTheBase)
{
    struct Case {
        const char* what;
        std::string answer;
        int status;
    };
    // A day that does not exist, a ten-digit stamp, a commented line and a non-200 status are all
    // refused. Yet WasAsked turns true and the base stays at kLocalStart; the fake clock does not
    // move between cases.
    const Case cases[] = {
        {"not a stamp", "tonlet.servertime=noon\n", 200},
        {"no such day", "tonlet.servertime=20260230120000\n", 200},
        {"too short", "tonlet.servertime=2026030212\n", 200},
        {"commented out", "//tonlet.servertime=20260302120000\n", 200},
        {"an error page", "tonlet.servertime=20260302120000\n", 500},
    };
    for (const Case& c : cases) {
        Answer("servertimeurl", c.answer, c.status);
        EXPECT_FALSE(g_serverClock.QueryServerTime(session.get())) << c.what;
        EXPECT_TRUE(g_serverClock.WasAsked()) << c.what;
        EXPECT_EQ(g_serverClock.Base(), At(kLocalStart)) << c.what;
    }
    Unreachable("servertimeurl");
    EXPECT_FALSE(g_serverClock.QueryServerTime(session.get()));
    // With no server base the local start runs on, so five seconds later the stamp reads 09:00:05.
    platform.clock.SleepMs(5000);
    EXPECT_EQ(g_serverClock.NowStamp(), "20260302090005");
    // A null session is refused without changing the time.
    EXPECT_FALSE(g_serverClock.QueryServerTime(nullptr));
    EXPECT_EQ(g_serverClock.NowStamp(), "20260302090005");
}

}  // namespace
