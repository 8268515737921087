/*
 * Tests the library's shared utilities: the error log that precondition reports are written to,
 * the trace buffer, and the replaceable tick source. Before each log test the fixture points the
 * log at a new temporary directory. Afterwards it restores the role and removes the directory, so
 * each log test starts with neither the state folder nor the file present.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "Lib/util/Util.h"

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable, and the
        // created path is read back from it.
        char pattern[] = "/tmp/velomira-errorlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The state folder is not created here; the first test relies on the report creating it
        // along with the file.
        ApiSetErrorLogPath(m_dir + "/state/error.txt");
    }
    void TearDown() override
    {
        // The role is process-wide; resetting it to App keeps a test that switches roles from
        // changing the entries of later tests.
        ApiSetLogRole("App");
        std::filesystem::remove_all(m_dir);
    }
    std::string Log()
    {
        std::ifstream in(m_dir + "/state/error.txt", std::ios::binary);
        // The file is read whole and in binary so the CR LF pairs inside entries are compared as
        // written.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_dir;
};

TEST_F(ErrorLogTest, EntriesCarryTimeRoleProgramSourceAndConditionWithoutALineBreakAfterIt)
{
    g_ApiAssert("Lib/socket/apisock.cpp", 120, "m_hSocket != INVALID_SOCKET");
    ApiSetLogRole("Module");
    g_ApiAssert("Lib/util/apiserial.cpp", 7, "nSize <= nLeft");
    // The timestamp is six dot-joined fields with a four-digit year first, /\S+ matches the
    // running program's path, and the role in the second header is Module because it was switched
    // between the two reports.
    const std::regex entry(
        "time = \\d{4}\\.\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d : App /\\S+ -> Lib/socket/apisock.cpp : 120 \r\n"
        "m_hSocket != INVALID_SOCKET"
        "time = \\d{4}\\.\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d : Module /\\S+ -> Lib/util/apiserial.cpp : 7 \r\n"
        "nSize <= nLeft");
    EXPECT_TRUE(std::regex_match(Log(), entry)) << Log();
    // Only the owner read and write bits may be set on the log the report created.
    EXPECT_EQ(std::filesystem::status(m_dir + "/state/error.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ErrorLogTest, ALogPast8192BytesIsEmptiedBeforeTheNextEntry)
{
    std::filesystem::create_directories(m_dir + "/state");
    // 9000 bytes of filler put the file past the 8192-byte limit before the report is written.
    std::ofstream(m_dir + "/state/error.txt") << std::string(9000, 'x');
    g_ApiAssert("f.cpp", 1, "only");
    const std::string log = Log();
    EXPECT_TRUE(log.starts_with("time = "));
    EXPECT_TRUE(log.ends_with("only"));
    EXPECT_EQ(log.find('x'), std::string::npos);
}

TEST_F(ErrorLogTest, ReportsFromManyThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                const std::string condition = "thread" + std::to_string(t) + "#" + std::to_string(i) + "|";
                g_ApiAssert("f.cpp", t, condition.c_str());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::string log = Log();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            // Finding each condition directly after a header's CR LF shows that no other thread's
            // bytes landed between a header and its condition.
            EXPECT_NE(log.find("\r\nthread" + std::to_string(t) + "#" + std::to_string(i) + "|"), std::string::npos);
        }
    }
}

TEST(TraceBuffer, RefusesLongTextsAndStartsOverWhenFull)
{
    const std::string fits(255, 'a');
    const std::string tooLong(256, 'b');
    // A 255-byte text is taken, and a 256-byte one is refused without being recorded, yet both
    // calls return 1.
    EXPECT_EQ(ApiTraceGlobal(fits.c_str()), 1);
    EXPECT_NE(ApiTraceSnapshot().find(fits), std::string::npos);
    EXPECT_EQ(ApiTraceGlobal(tooLong.c_str()), 1);
    EXPECT_EQ(ApiTraceSnapshot().find('b'), std::string::npos);
    // Each trace line starts with 0x and eight uppercase hex digits, then two two-digit fields and
    // a time, before the text.
    EXPECT_TRUE(std::regex_search(ApiTraceSnapshot(), std::regex("^0x[0-9A-F]{8}, \\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d : a")));

    const std::string marker(200, 'm');
    // 200 texts of 200 bytes come to 40000 bytes before prefixes, more than the 32768 the snapshot
    // stays under, so the buffer fills during the loop.
    for (int i = 0; i < 200; ++i) {
        ApiTraceGlobal(marker.c_str());
    }
    const std::string snapshot = ApiTraceSnapshot();
    EXPECT_LT(snapshot.size(), 32768u);
    EXPECT_EQ(snapshot.find(fits), std::string::npos) << "the buffer was cleared when it would have overflowed";
    EXPECT_TRUE(snapshot.starts_with("0x"));
}

TEST(TickCount, TestsCanDriveTheClock)
{
    // Starting 16 ticks below the 32-bit limit makes the step of 0x20 wrap the clock round to
    // 0x10.
    std::uint32_t now = 0xFFFFFFF0u;
    ApiSetTickSource([&now] { return now; });
    const std::uint32_t before = ApiGetTickCount();
    now += 0x20;
    EXPECT_EQ(ApiGetTickCount() - before, 0x20u) << "differences survive the wrap";
    // Clearing the source puts the real clock back for the tests that follow.
    ApiSetTickSource(nullptr);
}

}  // namespace
