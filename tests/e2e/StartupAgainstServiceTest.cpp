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

    // Starts the program, waits until its start-up has asked for the skin list (the step before the main window
    // opens), lets the main window come up, and asks the program to end as the desktop's session would.
    int RunProgram(const std::string& descriptorAddress)
    {
        const int skinListsBefore = Requests("/tonlet/skininfo.txt");
        ChildProcess program;
        if (!program.Start(VELOMIRA_PATH, {descriptorAddress},
                           {"XDG_CONFIG_HOME=" + m_root + "/config", "XDG_STATE_HOME=" + m_root + "/state",
                            "XDG_RUNTIME_DIR=" + m_root + "/runtime", "VELOMIRA_CA_FILE=" + m_announced["ca"]})) {
            return -1;
        }
        for (int tries = 0; tries < 300 && Requests("/tonlet/skininfo.txt") == skinListsBefore; ++tries) {
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(1500ms);
        program.Signal(SIGTERM);
        const auto status = program.Wait(60s);
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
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

}  // namespace
