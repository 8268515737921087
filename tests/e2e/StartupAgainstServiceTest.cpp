// The real program started against the real stand-in service: it reads the descriptor from the address on its
// command line and reports a version change exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "tests/e2e/ProgramAgainstService.h"

namespace {

using namespace std::chrono_literals;

class StartupAgainstService : public ProgramAgainstService {
protected:
    // Starts the program, waits until its start-up has asked for the skin list (the step before the main window
    // opens), lets the main window come up, and asks the program to end as the desktop's session would.
    int RunProgram(const std::string& descriptorAddress)
    {
        const int skinListsBefore = Requests("/tonlet/skininfo.txt");
        const auto program = Launch(descriptorAddress);
        if (!program) {
            return -1;
        }
        for (int tries = 0; tries < 300 && Requests("/tonlet/skininfo.txt") == skinListsBefore; ++tries) {
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(1500ms);
        program->Signal(SIGTERM);
        return ExitCode(*program);
    }

    int DescriptorRequests() { return Requests("/tonlet/descriptor.txt"); }
};

TEST_F(StartupAgainstService, ReadsTheDescriptorItIsGivenAndReportsTheNewVersionOnce)
{
    std::ofstream(m_root + "/config/OBK/Velomira/profile.reg") << "[2.0]\n\"Version\"=\"2.040\"\n";

    ASSERT_EQ(RunProgram(m_announced["descriptor"]), 0);
    EXPECT_EQ(DescriptorRequests(), 1);
    ASSERT_EQ(RunProgram(m_announced["descriptor-http"]), 0);
    EXPECT_EQ(DescriptorRequests(), 2) << "an http address on the command line is used as well";

    const std::string reports = Recorded("/obk/recorded/verreport");
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << reports;
    EXPECT_NE(reports.find("gover=2.056&osver="), std::string::npos) << reports;
    EXPECT_NE(reports.find("&prever=2.040"), std::string::npos) << reports;
}

TEST_F(StartupAgainstService, ShowsTheSkinnedMainWindowAndItsMenuEndsTheProgramWithTheSettingsSaved)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto program = Launch(m_announced["descriptor"]);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(LogInAsDemo(screen)) << "the login dialog did not open";
    // The window shows for good once the services have started; until then it may come and go, so it counts as
    // shown when it stays for three looks in a row.
    std::optional<XScreen::Area> window;
    std::size_t colours = 0;
    for (int tries = 0, steady = 0; tries < 100 && steady < 3; ++tries) {
        std::this_thread::sleep_for(200ms);
        window = screen.FindWindow("OBK코뿔소");
        colours = 0;
        if (window) {
            const std::vector<std::uint32_t> pixels = screen.Capture(*window);
            colours = std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
        }
        steady = colours > 50 ? steady + 1 : 0;
    }
    ASSERT_TRUE(window.has_value()) << "the main window did not show";
    EXPECT_GT(colours, 50u) << "the window shows the drawn skin";
    const auto background = PackRectangle("skin1", "ID_D_Skin");
    ASSERT_TRUE(background.has_value());
    EXPECT_EQ(window->width, background->width);
    EXPECT_EQ(window->height, background->height);

    // The stored channel plays: the player fetched the live stream with its one-time key.
    std::string streams;
    for (int tries = 0; tries < 100 && streams.find("channel=LarkFM&userid=demo") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(200ms);
        streams = Recorded("/obk/recorded/streams");
    }
    EXPECT_NE(streams.find("channel=LarkFM&userid=demo"), std::string::npos) << streams;

    // The transparency slider moved by the listener is a setting the exit must save.
    const auto slider = PackRectangle("skin1", "ID_D_Trans");
    ASSERT_TRUE(slider.has_value());
    screen.Click(window->x + slider->x + 2, window->y + slider->y + slider->height / 2, 1);
    std::this_thread::sleep_for(300ms);

    // The window's own menu is the tray menu; its last item ends the program.
    screen.Click(window->x + window->width / 2, window->y + 6, 3);
    std::this_thread::sleep_for(700ms);
    screen.PressKey("Up");
    screen.PressKey("Return");
    EXPECT_EQ(ExitCode(*program), 0);
    std::ifstream profile(m_root + "/config/OBK/Velomira/profile.reg");
    const std::string saved((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("\"Trans\"=dword:"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"Trans\"=dword:00000064"), std::string::npos) << "the slider's new value was saved";
}

TEST_F(StartupAgainstService, ASecondStartAnsweredYesReplacesTheFirst)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto first = Launch(m_announced["descriptor"]);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(LogInAsDemo(screen));
    ASSERT_TRUE(WaitForWindow(screen, "OBK코뿔소").has_value());

    const auto second = Launch(m_announced["descriptor"]);
    ASSERT_NE(second, nullptr);
    const std::optional<XScreen::Area> question = WaitForWindow(screen, "OBK 코뿔소");
    ASSERT_TRUE(question.has_value()) << "the second start asks whether to replace the first";
    // Keys go where the pointer is on a desktop without a window manager.
    screen.MoveTo(question->x + question->width / 2, question->y + 10);
    std::this_thread::sleep_for(300ms);
    screen.PressKey("Return");

    EXPECT_EQ(ExitCode(*first), 0) << "the first instance ended through its own exit";
    EXPECT_TRUE(WaitForWindow(screen, "로그인").has_value()) << "the second one runs and asks for the login";
    second->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*second), 0);
}

}  // namespace
