/*
 * Runs the relay peer client end to end on 127.0.0.1. SourceServer plays the broadcaster, and
 * Player reads the relay's port on its own thread. The fixture builds a RelayPeerSystem that
 * allows two readers and counts a source as stalled after two seconds. Each test starts the client
 * at a source address, waits for streaming and then checks player limits, stopping, switching,
 * failing sources or teardown. Every source sends bytes in a pattern set by its stride, so IsRun
 * can show that a player's bytes came from the right source with nothing lost.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/relay/RelayPlatform.h"

namespace {

using platform::PeerClient;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(10);

// Every source steps through the byte values by a stride of its own, so a run of bytes tells which source
// it came from and whether anything went missing.
char PatternByte(std::uint64_t offset, int stride)
{
    // The byte is offset times stride modulo 251. With stride 3, offsets 0, 1, 2 give 0, 3, 6.
    return static_cast<char>(offset * stride % 251);
}

bool IsRun(const std::string& bytes, int stride)
{
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // Adding 251 keeps the step from going negative across a wrap. With stride 3, 250 is
        // followed by 2, and (2 - 250 + 251) % 251 = 3.
        const int step = (static_cast<unsigned char>(bytes[i]) - static_cast<unsigned char>(bytes[i - 1]) + 251) % 251;
        if (step != stride) {
            return false;
        }
    }
    // An empty run is never a match; a single byte always is.
    return !bytes.empty();
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort()
{
    // Binding with port zero lets the kernel pick a free port, and closing the socket leaves that
    // port with no listener.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The broadcaster's side on 127.0.0.1:
//   /live/<stride>   an endless stream of the pattern, paced, as audio/aacp
//   /gated/<stride>  the same, answered once the gate opens
//   /missing         404, with an endless body
//   /stalled         the headers of an answer, then nothing
class SourceServer {
public:
    SourceServer()
    {
        // Every request records its path, and whether it asked for stream titles, before routing
        // continues to the matching handler.
        m_server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(m_mutex);
            m_paths.push_back(request.path);
            m_titlesAsked = m_titlesAsked || request.has_header("Icy-MetaData");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get(R"(/live/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            Stream(response, std::stoi(request.matches[1]));
        });
        m_server.Get(R"(/gated/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            // The answer waits here until OpenGate, or until the server closes.
            WaitFor([this] { return m_gateOpen; });
            Stream(response, std::stoi(request.matches[1]));
        });
        m_server.Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
            // A 404 status with a streaming body, so only the status tells the relay that
            // something is wrong.
            Stream(response, 1);
            response.status = 404;
        });
        m_server.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
            // The headers go out first, then the provider blocks until EndStreams or shutdown
            // without sending a byte.
            response.set_chunked_content_provider("audio/mpeg", [this](std::size_t, httplib::DataSink& sink) {
                WaitFor([this] { return m_ending; });
                sink.done();
                return true;
            });
        });
        // The server binds to a free loopback port and serves on its own thread, and the
        // constructor waits up to five seconds for it to run.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SourceServer()
    {
        {
            // Setting the closing flag under the lock and notifying wakes handlers blocked on the
            // gate or on a stall. Otherwise stop and join could wait on them forever.
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }

    void OpenGate() { Set(m_gateOpen); }
    // Ends every answer being sent, as a source going off the air.
    void EndStreams() { Set(m_ending); }

    int RequestsFor(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_paths.begin(), m_paths.end(), path));
    }
    bool TitlesAsked() const
    {
        std::lock_guard lock(m_mutex);
        return m_titlesAsked;
    }

private:
    static constexpr std::size_t kChunkBytes = 2048;

    void Set(bool& flag)
    {
        {
            std::lock_guard lock(m_mutex);
            flag = true;
        }
        m_changed.notify_all();
    }

    void WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closing || condition(); });
    }

    bool Ending()
    {
        std::lock_guard lock(m_mutex);
        return m_ending || m_closing;
    }

    void Stream(httplib::Response& response, int stride)
    {
        // Each call writes 2048 bytes continuing from the offset, then pauses 10 ms. A failed
        // write, meaning the reader went away, ends the answer, while off air or closing ends it
        // cleanly.
        const auto provide = [this, stride](std::size_t offset, httplib::DataSink& sink) {
            if (Ending()) {
                sink.done();
                return true;
            }
            std::string chunk(kChunkBytes, '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                chunk[i] = PatternByte(offset + i, stride);
            }
            if (!sink.write(chunk.data(), chunk.size())) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        };
        response.set_chunked_content_provider("audio/aacp", provide);
    }

    httplib::Server m_server;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
    bool m_titlesAsked = false;
    bool m_gateOpen = false;
    bool m_ending = false;
    bool m_closing = false;
    std::thread m_thread;
};

// A media player reading the relay on a thread of its own.
class Player {
public:
    // m_thread is the last member, so every other member exists before Listen starts running.
    explicit Player(int port) : m_thread([this, port] { Listen(port); }) {}
    ~Player()
    {
        // The flag makes the receiver cancel at the next chunk; the three-second read timeout
        // bounds the wait if no chunk comes.
        m_leaving = true;
        m_thread.join();
    }

    bool WaitForBytes(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Also false when the answer ended before enough bytes arrived.
        return m_changed.wait_for(lock, kPatience, [&] { return m_finished || m_bytes.size() >= count; }) &&
               m_bytes.size() >= count;
    }
    // Whether the answer ended within the patience as an answer ends, not with an error.
    bool WaitForEnd()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_finished; }) && m_endedWell;
    }
    std::string Bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    int Status() const
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    std::string ContentType() const
    {
        std::lock_guard lock(m_mutex);
        return m_contentType;
    }

private:
    void Listen(int port)
    {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(3, 0);
        const httplib::Result result = client.Get(
            "/listen.mp3",
            [this](const httplib::Response& response) {
                std::lock_guard lock(m_mutex);
                m_status = response.status;
                m_contentType = response.get_header_value("Content-Type");
                return true;
            },
            [this](const char* data, std::size_t length) {
                {
                    std::lock_guard lock(m_mutex);
                    m_bytes.append(data, length);
                }
                m_changed.notify_all();
                // Returning false cancels the download, which then counts as not ending well.
                return !m_leaving;
            });
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            // Only a download read to its end without any error counts as ending well.
            m_endedWell = result.error() == httplib::Error::Success;
        }
        m_changed.notify_all();
    }

    std::atomic<bool> m_leaving{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_bytes;
    int m_status = 0;
    std::string m_contentType;
    bool m_finished = false;
    bool m_endedWell = false;
    std::thread m_thread;
};

class RelayPeerClientTest : public ::testing::Test {
protected:
    static platform::RelayOptions Options()
    {
        platform::RelayOptions options;
        // Two readers set the player limit tested below, and two seconds is the silence after
        // which a stalled source counts as failed.
        options.maxReaders = 2;
        options.stallSeconds = 2;
        return options;
    }

    // Create can return null, and then every test stops here instead of dereferencing it.
    void SetUp() override { ASSERT_NE(client, nullptr); }

    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + kPatience;
        while (!done()) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool WaitForState(int state)
    {
        return WaitUntil([&] { return client->State() == state; });
    }
    // Streaming always comes with the relay's port.
    bool WaitForStreaming() { return WaitForState(PeerClient::kStreaming) && client->RelayPort() != 0; }

    // Members are destroyed in reverse order, so the client and the system go before the source
    // server stops.
    SourceServer source;
    std::unique_ptr<platform::RelayPeerSystem> system = platform::RelayPeerSystem::Create(Options());
    std::unique_ptr<PeerClient> client = system ? system->CreateClient() : nullptr;
};

TEST_F(RelayPeerClientTest, StartsWhileTheSourceAnswersThenRelaysItsBytesInOrder)
{
    EXPECT_EQ(client->State(), PeerClient::kIdle);
    EXPECT_EQ(client->RelayPort(), 0);
    // Start returns at once. The client stays in the starting state and opens its relay port while
    // the gated source has not answered yet.
    EXPECT_EQ(client->Start(source.Url("/gated/1")), PeerClient::kIdle);
    EXPECT_EQ(client->State(), PeerClient::kStarting);
    ASSERT_TRUE(WaitUntil([&] { return client->RelayPort() != 0; }));
    EXPECT_EQ(client->State(), PeerClient::kStarting);

    source.OpenGate();
    ASSERT_TRUE(WaitForStreaming());
    Player player(client->RelayPort());
    // The bytes must be the stride 1 pattern with nothing dropped, and the relay must not have
    // asked the source for titles.
    ASSERT_TRUE(player.WaitForBytes(64 * 1024));
    EXPECT_EQ(player.Status(), 200);
    EXPECT_EQ(player.ContentType(), "audio/aacp");
    EXPECT_TRUE(IsRun(player.Bytes(), 1));
    EXPECT_FALSE(source.TitlesAsked());
}

TEST_F(RelayPeerClientTest, ServesPlayersSideBySideUpToTheLimit)
{
    client->Start(source.Url("/live/3"));
    ASSERT_TRUE(WaitForStreaming());
    Player first(client->RelayPort());
    Player second(client->RelayPort());
    ASSERT_TRUE(first.WaitForBytes(32 * 1024));
    ASSERT_TRUE(second.WaitForBytes(32 * 1024));

    // A third player goes over the two-reader limit, so it gets a complete 503 answer while the
    // first two keep streaming.
    Player third(client->RelayPort());
    ASSERT_TRUE(third.WaitForEnd());
    EXPECT_EQ(third.Status(), 503);
    ASSERT_TRUE(first.WaitForBytes(64 * 1024));
    EXPECT_TRUE(IsRun(first.Bytes(), 3));
    EXPECT_TRUE(IsRun(second.Bytes(), 3));
}

TEST_F(RelayPeerClientTest, StopSourceEndsTheStreamWithoutAskingTheNetwork)
{
    client->Start(source.Url("/live/1"));
    ASSERT_TRUE(WaitForStreaming());
    Player player(client->RelayPort());
    ASSERT_TRUE(player.WaitForBytes(16 * 1024));

    // A /stop address is handled by the client itself: it goes idle and closes its port, and the
    // source never sees the request.
    EXPECT_EQ(client->Start(source.Url("/stop?displayerrors=false&launchplayer=false")), PeerClient::kIdle);
    EXPECT_EQ(client->State(), PeerClient::kIdle);
    EXPECT_EQ(client->RelayPort(), 0);
    EXPECT_TRUE(player.WaitForEnd());
    EXPECT_TRUE(IsRun(player.Bytes(), 1));
    EXPECT_EQ(client->State(), PeerClient::kIdle);
    EXPECT_EQ(source.RequestsFor("/stop"), 0);
}

TEST_F(RelayPeerClientTest, SecondStartSwitchesToTheNewSource)
{
    client->Start(source.Url("/live/1"));
    ASSERT_TRUE(WaitForStreaming());
    Player before(client->RelayPort());
    ASSERT_TRUE(before.WaitForBytes(16 * 1024));

    // The second Start ends the players of the first source, then streams the new source in the
    // stride 7 pattern.
    EXPECT_EQ(client->Start(source.Url("/live/7")), PeerClient::kIdle);
    EXPECT_TRUE(before.WaitForEnd());
    ASSERT_TRUE(WaitForStreaming());
    Player after(client->RelayPort());
    ASSERT_TRUE(after.WaitForBytes(32 * 1024));
    EXPECT_TRUE(IsRun(before.Bytes(), 1));
    EXPECT_TRUE(IsRun(after.Bytes(), 7));
}

TEST_F(RelayPeerClientTest, SourcesThatFailEndInTrouble)
{
    // In order: a 404, a source silent for longer than the stall time, a closed port, a scheme
    // that is not http, and text that is no address.
    const std::string sources[] = {
        source.Url("/missing"),
        source.Url("/stalled"),
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/live/1",
        "ftp://127.0.0.1:" + std::to_string(source.Port()) + "/live/1",
        "not an address",
    };
    for (const std::string& url : sources) {
        SCOPED_TRACE(url);
        EXPECT_EQ(client->Start(url), PeerClient::kIdle);
        EXPECT_TRUE(WaitForState(PeerClient::kTrouble));
    }
}

TEST_F(RelayPeerClientTest, SourceGoingOffTheAirEndsItsPlayers)
{
    client->Start(source.Url("/live/1"));
    ASSERT_TRUE(WaitForStreaming());
    Player player(client->RelayPort());
    ASSERT_TRUE(player.WaitForBytes(16 * 1024));

    // The source ends its answers, the client goes into trouble, and its player's answer ends
    // without an error.
    source.EndStreams();
    EXPECT_TRUE(WaitForState(PeerClient::kTrouble));
    EXPECT_TRUE(player.WaitForEnd());
    EXPECT_TRUE(IsRun(player.Bytes(), 1));
}

TEST_F(RelayPeerClientTest, DestructionEndsEveryStream)
{
    client->Start(source.Url("/live/1"));
    ASSERT_TRUE(WaitForStreaming());
    Player first(client->RelayPort());
    Player second(client->RelayPort());
    ASSERT_TRUE(first.WaitForBytes(16 * 1024));
    ASSERT_TRUE(second.WaitForBytes(16 * 1024));
    // Another client still waiting for the source's answer.
    std::unique_ptr<PeerClient> waiting = system->CreateClient();
    waiting->Start(source.Url("/gated/1"));
    // Waiting for the gated request to reach the source ensures the second client is blocked on an
    // answer when it is destroyed.
    ASSERT_TRUE(WaitUntil([&] { return source.RequestsFor("/gated/1") == 1; }));

    // Both clients must be torn down while the gate is still shut, and each open player answer
    // must then end properly.
    client.reset();
    waiting.reset();
    EXPECT_TRUE(first.WaitForEnd());
    EXPECT_TRUE(second.WaitForEnd());
}

}  // namespace
