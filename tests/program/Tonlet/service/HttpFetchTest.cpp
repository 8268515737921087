#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/curl/CurlPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "service/Service.h"
#include "tests/support/TempDir.h"

namespace {

// A real HTTP server on 127.0.0.1 with scripted routes, running on its own thread.
class LocalServer {
public:
    LocalServer()
    {
        // Counts every request before routing, then leaves the request to the scripted routes.
        m_server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++m_requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Binds any free port on the loopback address, so Url can name the port before the server
        // listens.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits up to 500 × 10 ms for the server thread to be serving, so the first request does
        // not race the start.
        for (int i = 0; i < 500 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~LocalServer()
    {
        // stop makes listen_after_bind return, so the join can finish.
        m_server.stop();
        m_thread.join();
    }

    httplib::Server& Server() { return m_server; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Requests() const { return m_requests; }

private:
    httplib::Server m_server;
    int m_port = 0;
    // Atomic because the handler increments it on the server's thread while the test reads it.
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

class HttpFetchTest : public ::testing::Test {
protected:
    HttpFetchTest()
    {
        platform::HttpSessionOptions options;
        options.agent = "Tonlet";
        options.timeouts = {2000, 3000, 2000};
        m_session = m_client->CreateSession(options);
    }

    struct Fetched {
        int result;
        std::vector<std::string> lines;
        std::string output;
        int status;
    };
    // Collects each line handed to the callback and the status from the fetch info, next to the
    // result code and the joined output.
    Fetched Fetch(const std::string& url, bool stripTags = false, const char* body = nullptr)
    {
        // Value-initialised, so the status and result start at zero.
        Fetched fetched{};
        HttpFetchInfo info;
        fetched.result = HttpFetch(m_session.get(), url.c_str(), fetched.output, body, stripTags,
                                   [&fetched](const std::string& line) { fetched.lines.push_back(line); }, &info);
        fetched.status = info.status;
        return fetched;
    }

    LocalServer m_server;
    std::unique_ptr<platform::CurlHttpClient> m_client = platform::CurlHttpClient::Create();
    std::unique_ptr<platform::HttpSession> m_session;
};

TEST_F(HttpFetchTest, AddressesThatAreNotWebAddressesNeverReachTheNetwork)
{
    std::string output;
    // A null address returns -1, other schemes and an empty host return 1, and none of them
    // reaches the server.
    EXPECT_EQ(HttpFetch(m_session.get(), nullptr, output, nullptr, false, nullptr), -1);
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "app://close/", "http://"}) {
        EXPECT_EQ(HttpFetch(m_session.get(), url, output, nullptr, false, nullptr), 1) << url;
    }
    EXPECT_EQ(m_server.Requests(), 0);
}

TEST_F(HttpFetchTest, StatusDecidesBetweenAnswerRefusalAndRedirect)
{
    struct Case {
        int status;
        int result;
        bool bodyRead;
    };
    // Any answered status, 404 and 500 included, gives 0 with the body read. Redirects give 2, and
    // the reported status is the redirect's own. 401 gives 1. Neither a redirect nor a 401 passes
    // any line to the callback.
    const Case cases[] = {
        {200, 0, true}, {404, 0, true}, {500, 0, true}, {301, 2, false}, {302, 2, false},
        {303, 2, false}, {307, 2, false}, {401, 1, false},
    };
    // Atomic because the handler reads it on the server's thread.
    std::atomic<int> status{200};
    m_server.Server().Get("/status", [&status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        if (status >= 300 && status < 400) {
            response.set_header("Location", "http://127.0.0.1:1/elsewhere");
        }
        response.set_content("line one\nline two\n", "text/plain");
    });
    for (const auto& c : cases) {
        status = c.status;
        const Fetched fetched = Fetch(m_server.Url("/status"));
        EXPECT_EQ(fetched.result, c.result) << c.status;
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.lines.size(), c.bodyRead ? 2u : 0u) << c.status;
    }
}

TEST_F(HttpFetchTest, BodyIsCutIntoLinesOfAtMost1022Bytes)
{
    // 3000 bytes of 'a' come out as 1022 + 1022 + 956 with the newline, since 3000 − 2044 = 956.
    // CRLF becomes a plain newline. A line of exactly 1022 bytes leaves its newline to come alone
    // as the next line, and "last", with no newline, is still passed on.
    const std::string body = std::string(3000, 'a') + "\n" + "crlf\r\n" + std::string(1022, 'b') + "\n" + "last";
    m_server.Server().Get("/lines", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "text/plain");
    });
    const Fetched fetched = Fetch(m_server.Url("/lines"));
    ASSERT_EQ(fetched.result, 0);
    const std::vector<std::string> expected{
        std::string(1022, 'a'), std::string(1022, 'a'), std::string(956, 'a') + "\n", "crlf\n",
        std::string(1022, 'b'), "\n", "last",
    };
    EXPECT_EQ(fetched.lines, expected);
    std::string joined;
    for (const auto& line : expected) {
        joined += line;
    }
    EXPECT_EQ(fetched.output, joined);
}

TEST_F(HttpFetchTest, KoreanTextArrivesAsTheBytesSent)
{
    // The body is compared byte for byte, so the charset in the content type changes nothing.
    const std::string korean = util::Cp949::FromUtf8Lossy("tonlet.name=코뿔소\n");
    m_server.Server().Get("/korean", [&korean](const httplib::Request&, httplib::Response& response) {
        response.set_content(korean, "text/plain; charset=cp949");
    });
    EXPECT_EQ(Fetch(m_server.Url("/korean")).output, korean);
}

TEST_F(HttpFetchTest, TagRemovalSpansLinesWithinOneFetchOnly)
{
    m_server.Server().Get("/tags", [](const httplib::Request&, httplib::Response& response) {
        // The tag "<a\nhref='x'>" spans two lines. The newline inside it goes with the tag, giving
        // "keep" and then "tail\n", and the unfinished "<" at the end is dropped.
        response.set_content("<b>tonlet.x=1</b>\nkeep<a\nhref='x'>tail\nopen<", "text/html");
    });
    Fetched fetched = Fetch(m_server.Url("/tags"), true);
    EXPECT_EQ(fetched.lines, (std::vector<std::string>{"tonlet.x=1\n", "keep", "tail\n", "open"}));
    // A second fetch on the same session starts outside any tag.
    fetched = Fetch(m_server.Url("/tags"), true);
    EXPECT_EQ(fetched.lines.front(), "tonlet.x=1\n") << "a tag left open by one fetch does not reach the next";
}

TEST_F(HttpFetchTest, FormPostSendsTheEncodedBodyAsItIs)
{
    std::string method;
    std::string contentType;
    std::string rawBody;
    std::string decodedPassword;
    // Starts true, so the check below shows that the Expect header is really absent.
    bool sawExpect = true;
    m_server.Server().Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
        method = request.method;
        contentType = request.get_header_value("Content-Type");
        sawExpect = request.has_header("Expect");
        rawBody = request.body;
        decodedPassword = request.get_param_value("pwd");
        response.set_content("tonlet.result=ok\n", "text/plain");
    });
    // A password holding "&", "=", "+", a space and Korean text, all of which must be escaped to
    // survive form decoding.
    const std::string password = util::Cp949::FromUtf8Lossy("a&b=c+d 비밀");
    const std::string body = "uid=demo&pwd=" + FormEncode(password);
    const Fetched fetched = Fetch(m_server.Url("/form"), true, body.c_str());
    EXPECT_EQ(fetched.result, 0);
    EXPECT_EQ(method, "POST");
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_FALSE(sawExpect);
    EXPECT_EQ(rawBody, body);
    EXPECT_EQ(decodedPassword, password);
    // The encoded body, past "uid=", holds neither a space nor "+", and the server decodes the
    // password back to the same bytes.
    EXPECT_EQ(body.find_first_of(" +", 4), std::string::npos);
}

TEST_F(HttpFetchTest, RefusedAndSilentServersEndWithinTheTimeLimits)
{
    // A listening socket that is never accepted: the connection opens and no answer ever comes.
    const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    // Reads back the port the system picked for the listening socket.
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string silentUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    // Short limits, so that a call that ignored them would show; the slack allows for a loaded machine.
    platform::HttpSessionOptions options;
    options.timeouts = {300, 1000, 600};
    m_session = m_client->CreateSession(options);
    // Each of the two fetches below must end within 4000 ms.
    constexpr auto kWithinLimits = std::chrono::milliseconds(1000 + 3000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(silentUrl).result, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWithinLimits) << "a silent server";
    // Once the socket is closed, connections to its port are refused. That fetch also returns 2
    // within the limit.
    close(silent);
    const auto refused = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(silentUrl).result, 2) << "nobody listens any more";
    EXPECT_LT(std::chrono::steady_clock::now() - refused, kWithinLimits) << "a refused connection";
}

}  // namespace

namespace {

TEST(HttpFetchTls, TrustsTheServiceOnlyThroughItsNamedAuthority)
{
    obk::test::TempDir folder;
    // A fresh data folder for each run, so the service starts without earlier state.
    obk::ServiceConfig config;
    config.dataDir = folder.Path();
    config.httpPort = 0;
    config.httpsPort = 0;
    obk::ObkService service;
    ASSERT_TRUE(service.Start(config)) << service.Error();

    const auto client = platform::CurlHttpClient::Create();
    platform::HttpSessionOptions options;
    options.agent = "Tonlet";
    // This session trusts only the certificate authority the service names.
    options.caFile = service.CaPath();
    const auto trusting = client->CreateSession(options);
    std::string answer;
    EXPECT_EQ(HttpFetch(trusting.get(), service.DescriptorAddress().c_str(), answer, nullptr, true, nullptr), 0);
    EXPECT_NE(answer.find("tonlet.loginurl=https://127.0.0.1:"), std::string::npos);
    answer.clear();
    // An http request made after an https one on the same session must still be answered.
    EXPECT_EQ(HttpFetch(trusting.get(), service.HttpDescriptorAddress().c_str(), answer, nullptr, true, nullptr), 0)
        << "an http request after an https one on the same session";

    options.caFile.clear();
    const auto systemTrust = client->CreateSession(options);
    answer.clear();
    // Without the service's authority, the https fetch returns 2 and leaves the answer empty.
    EXPECT_EQ(HttpFetch(systemTrust.get(), service.DescriptorAddress().c_str(), answer, nullptr, true, nullptr), 2);
    EXPECT_TRUE(answer.empty());
}

}  // namespace
