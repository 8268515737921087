#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/XScreen.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

// The real program against the real stand-in service on this machine: the service on free ports with its data
// in a private folder, and the program with its own profile, state and runtime folders beside it.
class ProgramAgainstService : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options added to the service's command line.
    virtual std::vector<std::string> ServiceOptions() const { return {}; }

    std::unique_ptr<obk::test::ChildProcess> Launch(const std::string& descriptorAddress,
                                                    const std::vector<std::string>& extraEnvironment = {});
    // A program with its profile, state and runtime folders under the folder given (made when missing), so that
    // two programs of two listeners run side by side.
    std::unique_ptr<obk::test::ChildProcess> LaunchIn(const std::string& folder, const std::string& descriptorAddress,
                                                      const std::vector<std::string>& extraEnvironment = {});
    static int ExitCode(obk::test::ChildProcess& program);
    // What the service recorded on one of its "/obk/recorded/..." lists.
    std::string Recorded(const std::string& path);
    // How many requests for a path the service has logged.
    int Requests(const std::string& path);
    void StopService();

    // A window with this title, waited for up to 30 s.
    static std::optional<XScreen::Area> WaitForWindow(XScreen& screen, const std::string& title);
    // Logs in as the stand-in's demo listener through the login dialog, as a listener types.
    static bool LogInAsDemo(XScreen& screen);
    // The same for another listener; false also when the id or password has a character other than lower-case
    // letters and digits.
    static bool LogIn(XScreen& screen, const std::string& id, const std::string& password);
    // The rectangle a skin pack gives an element, from its description file.
    static std::optional<XScreen::Area> PackRectangle(const std::string& pack, const std::string& element);

    obk::test::TempDir m_folder;
    std::string m_root;
    obk::test::ChildProcess m_service;
    std::map<std::string, std::string> m_announced;
    bool m_serviceRunning = false;
};
