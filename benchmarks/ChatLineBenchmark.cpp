// The time a chat line takes from the listener's Enter in one program's input page to the line in another
// program's chat page: two real programs of two listeners (demo says, mina hears) in one room of obk-service on
// loopback, placed as the whole-program chat room test places them. The arrival is seen from outside, the way the
// listener sees it: the other chat page is captured every few milliseconds until it changes. Beside it, in the same
// run and before the programs start, the floor: the room server's own send-to-arrival delay for the same two
// listeners over the wire, two plain clients with no program and no page. Prints the median, the 90th percentile
// and the extremes of both, and the ratio of the medians. Needs an X display of 1280x1024 for itself:
//   DISPLAY=:84 build/benchmarks/chat_line_benchmark [lines]      (40 by default)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/RoomLoad.h"
#include "benchmarks/VelomiraRoomProtocol.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "tests/e2e/ChatRoomAgainstService.h"
#include "tests/support/DescriptorClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int g_lines = 40;

// The chat window lets a listener send one line a second; each line waits a little longer.
constexpr auto kSendPeriod = 1200ms;
constexpr auto kArrivalLimit = 10s;
constexpr auto kPollPause = 1ms;
// The typed keys are handled before the clock starts, so that the time is the Enter's alone.
constexpr auto kTypingSettles = 300ms;
constexpr auto kFloorPeriod = 1000ms;
constexpr auto kFloorDrain = 5s;

struct Figures {
    double medianMs = 0;
    double p90Ms = 0;
    double minMs = 0;
    double maxMs = 0;
};

Figures Summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double share) {
        return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.9), values.front(), values.back()};
}

class ChatLineBenchmark : public ChatRoomAgainstService {
protected:
    // The session key of a fresh web login, as the room server takes it; empty when the login failed.
    std::string SessionKey(const std::string& id, const std::string& password)
    {
        const obk::test::DescriptorClient web(m_announced["descriptor-http"], m_announced["ca"]);
        const auto lines =
            obk::test::DescriptorClient::Lines(web.PostForm(web.Address("loginurl"), "uid=" + id + "&pwd=" + password));
        const std::string mark = "tonlet.otpkey=";
        if (!lines || lines->empty() || lines->back().rfind(mark, 0) != 0) {
            return {};
        }
        return lines->back().substr(mark.size());
    }

    // demo and mina over the wire in a room of the server (any room: the delay is the server's), each saying a
    // line a period; the delays of the lines that reached the other.
    std::vector<double> FloorDelays()
    {
        const std::string room = m_announced["room"];
        const int port = std::atoi(room.substr(room.rfind(':') + 1).c_str());
        const std::string demoKey = SessionKey("demo", "demo1234");
        const std::string minaKey = SessionKey("mina", "mina1234");
        std::vector<double> delays;
        if (port == 0 || demoKey.empty() || minaKey.empty()) {
            ADD_FAILURE() << "no room server or no web session";
            return delays;
        }
        VelomiraRoomProtocol protocol(obk::ChatRoomPlan::Rooms(1).at(0).key, {"demo", "mina"}, {demoKey, minaKey});
        RoomLoad load(protocol, port, 2);
        std::string error;
        if (!load.Enter(30s, error)) {
            ADD_FAILURE() << "the plain clients did not enter: " << error;
            return delays;
        }
        load.Quiet(1s);
        const RoomLoad::Result result = load.Exchange(kFloorPeriod, kFloorPeriod * ((g_lines + 1) / 2), kFloorDrain);
        for (const std::int64_t delay : result.delaysNs) {
            delays.push_back(static_cast<double>(delay) / 1e6);
        }
        return delays;
    }

    // From demo's Enter to the first change of mina's chat page; empty when the page did not change in time.
    std::optional<double> LineDelay(const std::string& line)
    {
        if (!m_screen.TypeText(line)) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kTypingSettles);
        const Pixels before = m_screen.Capture(m_mina.chatPage);
        const auto sent = Clock::now();
        m_screen.PressKey("Return");
        std::optional<double> delay;
        while (!delay && Clock::now() - sent < kArrivalLimit) {
            const bool changed = m_screen.Capture(m_mina.chatPage) != before;
            ++m_looks;
            if (changed) {
                delay = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                m_lookingMs += *delay;
            } else {
                std::this_thread::sleep_for(kPollPause);
            }
        }
        std::this_thread::sleep_until(sent + kSendPeriod);
        return delay;
    }

    // How finely the arrivals were seen: the time between two looks at the page.
    double LookIntervalMs() const { return m_looks > 0 ? m_lookingMs / static_cast<double>(m_looks) : 0; }

private:
    long m_looks = 0;
    double m_lookingMs = 0;
};

TEST_F(ChatLineBenchmark, FromEnterToTheOtherListenersChatPage)
{
    const std::vector<double> floor = FloorDelays();
    ASSERT_FALSE(floor.empty()) << "no line reached the other plain client";

    ASSERT_NO_FATAL_FAILURE(EnterBothListeners());
    // The first click puts the focus into demo's input page; the pointer stays there, and so do the keys.
    ASSERT_NO_FATAL_FAILURE(Say(m_demo, "hello"));
    std::this_thread::sleep_for(kSendPeriod);
    ASSERT_TRUE(SteadyCapture(m_mina.chatPage).has_value()) << "mina's chat page did not settle";
    std::vector<double> program;
    for (int i = 0; i < g_lines; ++i) {
        const std::optional<double> delay = LineDelay("line " + std::to_string(i));
        ASSERT_TRUE(delay.has_value()) << "line " << i << " did not reach mina's chat page";
        program.push_back(*delay);
    }
    m_demo.program->Signal(SIGTERM);
    m_mina.program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*m_demo.program), 0);
    EXPECT_EQ(ExitCode(*m_mina.program), 0);

    const Figures programFigures = Summary(program);
    const Figures floorFigures = Summary(floor);
    std::printf("\n%-40s %6s %9s %8s %8s %8s\n", "", "lines", "median ms", "p90 ms", "min ms", "max ms");
    std::printf("%-40s %6zu %9.1f %8.1f %8.1f %8.1f\n", "velomira: Enter to the other chat page", program.size(),
                programFigures.medianMs, programFigures.p90Ms, programFigures.minMs, programFigures.maxMs);
    std::printf("%-40s %6zu %9.1f %8.1f %8.1f %8.1f\n", "room server alone: send to arrival", floor.size(),
                floorFigures.medianMs, floorFigures.p90Ms, floorFigures.minMs, floorFigures.maxMs);
    std::printf("ratio of the medians, velomira / room server: %.1f\n",
                programFigures.medianMs / floorFigures.medianMs);
    std::printf("the other chat page was looked at every %.1f ms\n\n", LookIntervalMs());
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        g_lines = std::max(2, std::atoi(argv[1]));
    }
    return RUN_ALL_TESTS();
}
