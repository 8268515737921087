// The real program started against the real stand-in service: it reads the descriptor from the address on its
// command line and reports a version change exactly once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <set>
#include <cstdio>
#include <memory>
#include <optional>

#include "tests/e2e/XScreen.h"
#include "tests/service/ChildProcess.h"
#include "tests/service/TempDir.h"

namespace {

using obk::test::ChildProcess;
using namespace std::chrono_literals;

class StartupAgainstService : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "the program needs an X display";
        }
        ASSERT_FALSE(m_folder.Path().empty());
        m_root = m_folder.Path();
        for (const char* folder : {"/config/OBK/Velomira", "/state", "/runtime", "/service"}) {
            std::filesystem::create_directories(m_root + folder);
        }
        std::filesystem::permissions(m_root + "/runtime", std::filesystem::perms::owner_all);

        ASSERT_TRUE(m_service.Start(OBK_SERVICE_PATH, {"--data", m_root + "/service", "--http-port", "0",
                                                       "--https-port", "0"}));
        for (int i = 0; i < 4; ++i) {
            const auto line = m_service.ReadLine(20s);
            ASSERT_TRUE(line.has_value()) << "obk-service did not start";
            const size_t space = line->find(' ');
            m_announced[line->substr(0, space)] = space == std::string::npos ? "" : line->substr(space + 1);
        }
        ASSERT_TRUE(m_announced.count("ready"));
    }

    void TearDown() override
    {
        m_service.Signal(SIGTERM);
        m_service.Wait(10s);
    }

    std::unique_ptr<ChildProcess> Launch(const std::string& descriptorAddress)
    {
        auto program = std::make_unique<ChildProcess>();
        if (!program->Start(VELOMIRA_PATH, {descriptorAddress},
                            {"XDG_CONFIG_HOME=" + m_root + "/config", "XDG_STATE_HOME=" + m_root + "/state",
                             "XDG_RUNTIME_DIR=" + m_root + "/runtime", "VELOMIRA_CA_FILE=" + m_announced["ca"]})) {
            return nullptr;
        }
        return program;
    }

    static int ExitCode(ChildProcess& program)
    {
        const auto status = program.Wait(60s);
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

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

    std::string Recorded(const std::string& path)
    {
        const std::string base = m_announced["descriptor-http"].substr(0, m_announced["descriptor-http"].find("/tonlet/"));
        httplib::Client client(base);
        const auto answer = client.Get(path.c_str());
        return answer ? answer->body : "<no answer>";
    }

    int Requests(const std::string& path)
    {
        std::ifstream log(m_root + "/service/requests.log");
        int count = 0;
        for (std::string line; std::getline(log, line);) {
            count += line.find(path) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    int DescriptorRequests() { return Requests("/tonlet/descriptor.txt"); }

    obk::test::TempDir m_folder;
    std::string m_root;
    ChildProcess m_service;
    std::map<std::string, std::string> m_announced;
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

// A window with this title, waited for up to 30 s.
std::optional<XScreen::Area> WaitForWindow(XScreen& screen, const std::string& title)
{
    std::optional<XScreen::Area> window;
    for (int tries = 0; tries < 300 && !window; ++tries) {
        std::this_thread::sleep_for(100ms);
        window = screen.FindWindow(title);
    }
    return window;
}

// Logs in as the stand-in's demo listener through the login dialog, as a listener types.
bool LogInAsDemo(XScreen& screen)
{
    const std::optional<XScreen::Area> dialog = WaitForWindow(screen, "로그인");
    if (!dialog) {
        return false;
    }
    // Keys go where the pointer is on a desktop without a window manager; the dialog takes them once it has
    // drawn itself and put the focus in the id field, which a busy machine may take a while to do.
    screen.MoveTo(dialog->x + dialog->width / 2, dialog->y + 5);
    std::this_thread::sleep_for(1500ms);
    for (const char* key : {"d", "e", "m", "o", "Tab", "d", "e", "m", "o", "1", "2", "3", "4", "Return"}) {
        screen.PressKey(key);
    }
    return true;
}

// The rectangle a skin pack gives an element, from its description file.
std::optional<XScreen::Area> PackRectangle(const std::string& pack, const std::string& element)
{
    std::ifstream file(std::string(VELOMIRA_PROGRAM_DIR) + "/skin2/" + pack + "/Skin.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(element + "=")) {
            XScreen::Area area;
            if (std::sscanf(line.c_str() + element.size() + 1, "%d,%d,%d,%d", &area.x, &area.y, &area.width,
                            &area.height) == 4) {
                return area;
            }
        }
    }
    return std::nullopt;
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
