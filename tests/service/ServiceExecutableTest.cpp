/*
 * Runs the built service executable as a child process and checks it from outside, through its
 * standard output, its network ports and its exit status. The first test passes port 0 for every
 * listener and reads exactly seven lines of output. It takes the ports and the CA path from those
 * lines, fetches the descriptor over https and http and the head count page, then sends SIGTERM
 * and expects a zero exit with nothing more printed. The second test passes a non-loopback host
 * and expects the program to end by itself with a failure status and no output at all. Every wait
 * on the child is bounded by the two limits.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using obk::test::ChildProcess;
using obk::test::TempDir;

// Generous: they only bound a wait that ends as soon as the service answers.
constexpr auto kStartLimit = 60s;
constexpr auto kStopLimit = 60s;

// The port of a line "<prefix><port><suffix>"; empty when the line has another shape.
std::optional<int> PortIn(const std::string& line, const std::string& prefix, const std::string& suffix)
{
    if (line.size() <= prefix.size() + suffix.size() || line.rfind(prefix, 0) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(digits);
}

TEST(ServiceExecutable, PrintsItsAddressesServesThemAndStopsCleanlyOnSigterm)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string data = dir.Path() + "/data";
    ChildProcess service;
    // Port 0 is passed for every port, so the test never fixes a port number and reads the actual
    // ones from the printed lines.
    ASSERT_TRUE(service.Start(OBK_SERVICE_EXECUTABLE, {"--http-port", "0", "--https-port", "0", "--chat-port", "0",
                                                       "--room-port", "0", "--headcount-port", "0", "--data", data}));

    std::vector<std::string> lines;
    // The seven lines come in a fixed order: two descriptor addresses, the CA path, the chat, room
    // and head count ports, then "ready". The ASSERT inside the loop stops the test at the first
    // line that does not come within the start limit.
    for (int i = 0; i < 7; ++i) {
        const std::optional<std::string> line = service.ReadLine(kStartLimit);
        ASSERT_TRUE(line) << "after " << i << " lines";
        lines.push_back(*line);
    }
    const std::optional<int> securePort =
        PortIn(lines[0], "descriptor https://127.0.0.1:", "/tonlet/descriptor.txt");
    const std::optional<int> plainPort =
        PortIn(lines[1], "descriptor-http http://127.0.0.1:", "/tonlet/descriptor.txt");
    ASSERT_TRUE(securePort) << lines[0];
    ASSERT_TRUE(plainPort) << lines[1];
    ASSERT_EQ(lines[2].rfind("ca ", 0), 0U) << lines[2];
    const std::string caPath = lines[2].substr(3);
    EXPECT_TRUE(std::filesystem::path(caPath).is_absolute()) << caPath;
    // equivalent compares the files themselves, so a printed path that reaches the same file by
    // another route still matches.
    EXPECT_TRUE(std::filesystem::equivalent(caPath, data + "/ca.pem")) << caPath;
    const std::optional<int> chatPort = PortIn(lines[3], "chat 127.0.0.1:", "");
    ASSERT_TRUE(chatPort) << lines[3];
    EXPECT_GT(*chatPort, 0);
    const std::optional<int> roomPort = PortIn(lines[4], "room 127.0.0.1:", "");
    ASSERT_TRUE(roomPort) << lines[4];
    EXPECT_GT(*roomPort, 0);
    const std::optional<int> headCountPort = PortIn(lines[5], "headcount 127.0.0.1:", "");
    ASSERT_TRUE(headCountPort) << lines[5];
    EXPECT_GT(*headCountPort, 0);
    EXPECT_EQ(lines[6], "ready");

    httplib::SSLClient secureClient("127.0.0.1", *securePort);
    secureClient.set_ca_cert_path(caPath.c_str());
    // The client trusts only the CA file the service printed, so a successful fetch also shows
    // that the served certificate chains to that CA.
    secureClient.enable_server_certificate_verification(true);
    secureClient.set_connection_timeout(10);
    secureClient.set_read_timeout(30);
    const httplib::Result fetched = secureClient.Get("/tonlet/descriptor.txt");
    ASSERT_TRUE(fetched) << httplib::to_string(fetched.error());
    EXPECT_EQ(fetched->status, 200);
    // Only the start of the body is fixed; rfind at position 0 tests for a prefix.
    EXPECT_EQ(fetched->body.rfind("tonlet.version=2.056\r\n", 0), 0U);

    httplib::Client plainClient("127.0.0.1", *plainPort);
    plainClient.set_connection_timeout(10);
    plainClient.set_read_timeout(30);
    const httplib::Result plainFetched = plainClient.Get("/tonlet/descriptor.txt");
    ASSERT_TRUE(plainFetched) << httplib::to_string(plainFetched.error());
    // The plain http descriptor must be byte for byte the https one.
    EXPECT_EQ(plainFetched->body, fetched->body);

    httplib::Client headCountClient("127.0.0.1", *headCountPort);
    headCountClient.set_connection_timeout(10);
    headCountClient.set_read_timeout(30);
    const httplib::Result headCounts = headCountClient.Get("/tonlet/mancount.txt");
    ASSERT_TRUE(headCounts) << httplib::to_string(headCounts.error());
    EXPECT_EQ(headCounts->status, 200);
    // The descriptor must point to the same head count port the service printed, so the printed
    // line and the served address agree.
    EXPECT_NE(fetched->body.find("tonlet.mtalk.mancounturl=http://127.0.0.1:" + std::to_string(*headCountPort) +
                                 "/tonlet/mancount.txt\r\n"),
              std::string::npos);

    // After SIGTERM the child must exit by itself with status 0 within the stop limit. The
    // WTERMSIG text only matters when a signal ended it instead.
    ASSERT_TRUE(service.Signal(SIGTERM));
    const std::optional<int> status = service.Wait(kStopLimit);
    ASSERT_TRUE(status) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // An empty string, rather than no value, means the pipe reached its end with no bytes after
    // the seventh line.
    EXPECT_EQ(service.ReadToEnd(kStopLimit), std::optional<std::string>("")) << "more than seven lines on stdout";
}

TEST(ServiceExecutable, RefusesANonLoopbackHostWithoutListening)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    ChildProcess service;
    ASSERT_TRUE(service.Start(OBK_SERVICE_EXECUTABLE, {"--host", "0.0.0.0", "--http-port", "0", "--https-port", "0",
                                                       "--data", dir.Path() + "/data"}));
    // No signal is sent: the child must end on its own, with a non-zero status and nothing on
    // standard output.
    const std::optional<int> status = service.Wait(kStopLimit);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_EQ(service.ReadToEnd(kStopLimit), std::optional<std::string>(""));
}

}  // namespace
