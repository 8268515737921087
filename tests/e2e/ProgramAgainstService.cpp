/*
 * Starts the service program on free ports with its data in a private folder, reads the addresses
 * it announces, and then launches the program with its profile, state and runtime folders
 * redirected under a chosen folder. SetUp has to run first, because Launch takes the "ca" address
 * and Recorded takes the "descriptor-http" address from what the service announced. The other
 * helpers read what the service kept: its recorded lists over HTTP and its request log from disk.
 * They also drive the X screen by waiting for windows and typing into the login dialog, and they
 * read element rectangles from a skin pack's description file.
 */
#include "tests/e2e/ProgramAgainstService.h"

#include <httplib.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using obk::test::ChildProcess;

namespace {

void MakeProgramFolders(const std::string& folder)
{
    // create_directories leaves existing folders alone, so LaunchIn can call this again on the
    // folder SetUp already prepared.
    for (const char* part : {"/config/OBK/Velomira", "/state", "/runtime"}) {
        std::filesystem::create_directories(folder + part);
    }
    // The runtime folder is limited to its owner's read, write and execute bits, as the XDG
    // runtime directory rules expect.
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
}

}  // namespace

void ProgramAgainstService::SetUp()
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "the program needs an X display";
    }
    ASSERT_FALSE(m_folder.Path().empty());
    m_root = m_folder.Path();
    MakeProgramFolders(m_root);
    std::filesystem::create_directories(m_root + "/service");

    // Port 0 lets the service choose free ports, so the test learns the real addresses only from
    // the lines the service prints.
    std::vector<std::string> arguments = {"--data", m_root + "/service", "--http-port", "0",
                                          "--https-port", "0", "--chat-port", "0", "--room-port", "0",
                                          "--headcount-port", "0"};
    for (const std::string& option : ServiceOptions()) {
        arguments.push_back(option);
    }
    ASSERT_TRUE(m_service.Start(OBK_SERVICE_PATH, arguments));
    m_serviceRunning = true;
    // The addresses come one a line, "ready" last.
    for (int i = 0; i < 8 && !m_announced.count("ready"); ++i) {
        // Each line is waited for up to 20 s, and a silent service fails the setup.
        const auto line = m_service.ReadLine(20s);
        ASSERT_TRUE(line.has_value()) << "obk-service did not start";
        // The key is the text before the first space and the value is everything after it; a bare
        // line such as "ready" is stored with an empty value.
        const size_t space = line->find(' ');
        m_announced[line->substr(0, space)] = space == std::string::npos ? "" : line->substr(space + 1);
    }
    // Only eight lines are read, so a service that announces more than seven addresses before
    // "ready" fails here.
    ASSERT_TRUE(m_announced.count("ready"));
}

void ProgramAgainstService::TearDown()
{
    StopService();
}

void ProgramAgainstService::StopService()
{
    // The flag makes a second call do nothing, so a test that stopped the service itself does not
    // signal it again in TearDown.
    if (m_serviceRunning) {
        m_service.Signal(SIGTERM);
        m_service.Wait(10s);
        m_serviceRunning = false;
    }
}

std::unique_ptr<ChildProcess> ProgramAgainstService::Launch(const std::string& descriptorAddress,
                                                            const std::vector<std::string>& extraEnvironment)
{
    return LaunchIn(m_root, descriptorAddress, extraEnvironment);
}

std::unique_ptr<ChildProcess> ProgramAgainstService::LaunchIn(const std::string& folder,
                                                              const std::string& descriptorAddress,
                                                              const std::vector<std::string>& extraEnvironment)
{
    MakeProgramFolders(folder);
    // Indexing m_announced inserts an empty "ca" entry when the service never announced one.
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + folder + "/config",
                                            "XDG_STATE_HOME=" + folder + "/state",
                                            "XDG_RUNTIME_DIR=" + folder + "/runtime",
                                            "VELOMIRA_CA_FILE=" + m_announced["ca"]};
    // The caller's entries come after the folder settings.
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    auto program = std::make_unique<ChildProcess>();
    if (!program->Start(VELOMIRA_PATH, {descriptorAddress}, environment)) {
        return nullptr;
    }
    return program;
}

int ProgramAgainstService::ExitCode(ChildProcess& program)
{
    const auto status = program.Wait(60s);
    // Gives -1 when the program has not ended within 60 s or when it was ended by a signal instead
    // of exiting.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::string ProgramAgainstService::Recorded(const std::string& path)
{
    const std::string base = m_announced["descriptor-http"].substr(0, m_announced["descriptor-http"].find("/tonlet/"));
    httplib::Client client(base);
    const auto answer = client.Get(path.c_str());
    // A failed request gives a text that no expected list equals, so it shows up in the test's
    // failure message.
    return answer ? answer->body : "<no answer>";
}

int ProgramAgainstService::Requests(const std::string& path)
{
    std::ifstream log(m_root + "/service/requests.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) {
        // This is a plain substring match, so any logged line that contains the path counts,
        // including longer paths that begin with it. A missing log gives 0.
        count += line.find(path) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::optional<XScreen::Area> ProgramAgainstService::WaitForWindow(XScreen& screen, const std::string& title)
{
    std::optional<XScreen::Area> window;
    // 300 looks, each after a 100 ms sleep, give the 30 s limit.
    for (int tries = 0; tries < 300 && !window; ++tries) {
        std::this_thread::sleep_for(100ms);
        window = screen.FindWindow(title);
    }
    return window;
}

bool ProgramAgainstService::LogInAsDemo(XScreen& screen)
{
    return LogIn(screen, "demo", "demo1234");
}

bool ProgramAgainstService::LogIn(XScreen& screen, const std::string& id, const std::string& password)
{
    const std::optional<XScreen::Area> dialog = WaitForWindow(screen, "로그인");
    if (!dialog) {
        return false;
    }
    // Keys go where the pointer is on a desktop without a window manager; the dialog takes them once it has
    // drawn itself and put the focus in the id field, which a busy machine may take a while to do.
    screen.MoveTo(dialog->x + dialog->width / 2, dialog->y + 5);
    std::this_thread::sleep_for(1500ms);
    if (!screen.TypeText(id)) {
        return false;
    }
    screen.PressKey("Tab");
    if (!screen.TypeText(password)) {
        return false;
    }
    // True only means the keys were sent; whether the login succeeded is left to the caller.
    screen.PressKey("Return");
    return true;
}

std::optional<XScreen::Area> ProgramAgainstService::PackRectangle(const std::string& pack, const std::string& element)
{
    std::ifstream file(std::string(VELOMIRA_PROGRAM_DIR) + "/skin2/" + pack + "/Skin.txt");
    for (std::string line; std::getline(file, line);) {
        // The "=" in the prefix keeps an element from matching a longer name that starts with it.
        // A line "ID_D_Trans=10,20,100,8" gives x 10, y 20, width 100 and height 8.
        if (line.starts_with(element + "=")) {
            XScreen::Area area;
            if (std::sscanf(line.c_str() + element.size() + 1, "%d,%d,%d,%d", &area.x, &area.y, &area.width,
                            &area.height) == 4) {
                // A line without four numbers is passed over, and the lines after it are still
                // searched.
                return area;
            }
        }
    }
    return std::nullopt;
}
