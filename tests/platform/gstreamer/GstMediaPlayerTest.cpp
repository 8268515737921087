/*
 * Tests the GStreamer media player against a local HTTP server. The fixture starts a server with a
 * 20-second WAV tone and the same tone with stream metadata carrying a CP949 title. It creates the
 * media system and a player that reports into a Recorder. Player events reach the Recorder only
 * while the default GLib main context is run, so tests drive it with RunUntil or RunPending. The
 * tests cover HTTP playback until stopped, a file path played to its end, volume clamping, mute,
 * buffering time, errors for an unsupported scheme and an unreachable address, and the stream
 * title.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/gstreamer/GstPlatform.h"

namespace {

using platform::PlayState;

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        // Byte i takes bits 8i to 8i+7, lowest first: LittleEndian(0x1234, 2) gives 0x34 then
        // 0x12.
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// A 440 Hz tone as a WAV file: 16-bit mono PCM at 8000 Hz.
std::string ToneWav(int milliseconds)
{
    constexpr int kRate = 8000;
    std::string samples;
    // 8000 samples a second: 300 ms gives 2400 samples, or 4800 bytes.
    for (int i = 0; i < kRate * milliseconds / 1000; ++i) {
        const auto sample = static_cast<std::int16_t>(3000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
        samples += LittleEndian(static_cast<std::uint16_t>(sample), 2);
    }
    // A 44-byte header: the RIFF size is 36 plus the data, then a 16-byte fmt chunk (format 1 for
    // PCM, one channel, the rate, a byte rate of rate × 2, a block align of 2, 16 bits) and the
    // data chunk. For 300 ms that is a RIFF size of 4836 and a data size of 4800.
    return "RIFF" + LittleEndian(36 + samples.size(), 4) + "WAVE" + "fmt " + LittleEndian(16, 4) +
           LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(kRate, 4) + LittleEndian(kRate * 2, 4) +
           LittleEndian(2, 2) + LittleEndian(16, 2) + "data" + LittleEndian(samples.size(), 4) + samples;
}

// The audio cut into blocks of the interval, each followed by its metadata, the way a radio server sends
// its stream to a listener who asked for titles: the title in the first block, nothing new after.
std::string WithIcyTitle(const std::string& audio, std::size_t interval, const std::string& title)
{
    std::string meta = "StreamTitle='" + title + "';";
    // Padded with NULs to a multiple of 16, whose count of 16-byte units is the length byte. A
    // 5-byte title makes 20 bytes, padded to 32, with a length byte of 2.
    meta.resize((meta.size() + 15) / 16 * 16, '\0');
    std::string out;
    for (std::size_t at = 0; at < audio.size(); at += interval) {
        out += audio.substr(at, interval);
        // Metadata follows only full blocks. The 20-second tone is 320044 bytes, giving 78 full
        // 4096-byte blocks and 556 bytes left with none. Every full block after the first gets one
        // zero byte, meaning no new title.
        if (at + interval <= audio.size()) {
            out += at == 0 ? static_cast<char>(meta.size() / 16) + meta : std::string(1, '\0');
        }
    }
    return out;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort()
{
    // Binds port 0 to get a free port from the kernel, then closes the socket so nothing listens
    // there.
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

// Serves the test's audio on 127.0.0.1: a long tone, and the same tone as a radio stream with a title.
class AudioServer {
public:
    static constexpr std::size_t kIcyInterval = 4096;

    explicit AudioServer(const std::string& cp949Title)
    {
        const std::string tone = ToneWav(20000);
        m_server.Get("/tone.wav", [tone](const httplib::Request&, httplib::Response& res) {
            res.set_content(tone, "audio/wav");
        });
        // The title is given in CP949 and sent in UTF-8, so the player must convert it back to
        // match.
        const std::string titled = WithIcyTitle(tone, kIcyInterval, *util::Cp949::ToUtf8(cp949Title));
        m_server.Get("/titled", [titled](const httplib::Request&, httplib::Response& res) {
            res.set_header("icy-metaint", std::to_string(kIcyInterval));
            res.set_content(titled, "audio/wav");
        });
        // Binds a free port first, so Url works before the listening thread runs; the constructor
        // waits up to five seconds for is_running.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~AudioServer()
    {
        // stop makes listen_after_bind return, so the join can end.
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class Recorder : public platform::MediaPlayerEvents {
public:
    void OnPlayState(PlayState state) override { states.push_back(state); }
    void OnError(const std::string& cp949Description) override { errors.push_back(cp949Description); }
    void OnTitle(const std::string& cp949Title) override { titles.push_back(cp949Title); }

    // Whether the states contain these in this order, other states between them allowed.
    bool Passed(const std::vector<PlayState>& expected) const
    {
        auto at = states.begin();
        for (PlayState state : expected) {
            at = std::find(at, states.end(), state);
            if (at == states.end()) {
                return false;
            }
            ++at;
        }
        return true;
    }

    std::vector<PlayState> states;
    std::vector<std::string> errors;
    std::vector<std::string> titles;
};

class GstMediaPlayerTest : public ::testing::Test {
protected:
    // The ticking source wakes a wait that hears nothing, so that it still sees its deadline.
    GstMediaPlayerTest() : m_wake(g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr))
    {
    }
    ~GstMediaPlayerTest() override
    {
        // The player goes first, while the Recorder it reports into, the media system and the
        // server still exist.
        player.reset();
        g_source_remove(m_wake);
    }

    void SetUp() override
    {
        ASSERT_NE(media, nullptr);
        ASSERT_TRUE(media->IsAvailable());
        player = media->CreatePlayer(events);
        ASSERT_NE(player, nullptr);
    }

    // Runs the default main context, where the player's bus is watched, until the condition holds or the
    // deadline passes.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Blocks until some source dispatches; the 20 ms timeout source keeps this loop
            // returning to check its deadline.
            g_main_context_iteration(nullptr, TRUE);
        }
        return true;
    }

    void RunPending()
    {
        // Dispatches everything that is ready, without blocking.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    bool EndsStoppedWithError()
    {
        // Needs at least one reported error and Stopped as the last reported state, not just the
        // current state.
        return RunUntil([this] { return player->State() == PlayState::Stopped; }) && !events.errors.empty() &&
               events.states.back() == PlayState::Stopped;
    }

    // Declared before server, so the title exists when the server is built from it.
    const std::string title = *util::Cp949::FromUtf8("오늘의 음악");
    AudioServer server{title};
    std::unique_ptr<platform::GstMediaSystem> media = platform::GstMediaSystem::Create();
    Recorder events;
    std::unique_ptr<platform::MediaPlayer> player;

private:
    guint m_wake;
};

TEST_F(GstMediaPlayerTest, PlaysAnHttpStreamUntilStopped)
{
    const std::string url = server.Url("/tone.wav");
    EXPECT_TRUE(player->SetUrl(url));
    EXPECT_EQ(player->Url(), url);

    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(RunUntil([this] { return player->State() == PlayState::Playing; }));
    EXPECT_TRUE(events.Passed({PlayState::Ready, PlayState::Transitioning, PlayState::Playing}));

    player->Stop();
    RunPending();
    EXPECT_EQ(player->State(), PlayState::Stopped);
    EXPECT_EQ(events.states.back(), PlayState::Stopped);
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(GstMediaPlayerTest, KeepsAFilePathAsGivenAndPlaysItToTheEnd)
{
    char folder[] = "/tmp/velomira-media-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The file name has a space, and Url() must return the path exactly as it was given.
    const std::string path = std::string(folder) + "/a short tone.wav";
    std::ofstream(path, std::ios::binary) << ToneWav(300);

    EXPECT_TRUE(player->SetUrl(path));
    RunPending();
    EXPECT_EQ(player->Url(), path);
    // Setting a source alone reports only Ready.
    EXPECT_EQ(events.states, std::vector<PlayState>{PlayState::Ready});

    ASSERT_TRUE(player->Play());
    const bool ended = RunUntil([this] { return player->State() == PlayState::Stopped; });
    // The folder is removed before the assertion, so a failed wait still leaves no file behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(
        events.Passed({PlayState::Transitioning, PlayState::Playing, PlayState::MediaEnded, PlayState::Stopped}));
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(GstMediaPlayerTest, ReadsBackVolumeMuteAndBufferingTime)
{
    // Volume is clamped to 0 to 100: 130 reads back as 100, and -5 as 0.
    player->SetVolume(70);
    EXPECT_EQ(player->Volume(), 70);
    player->SetVolume(130);
    EXPECT_EQ(player->Volume(), 100);
    player->SetVolume(-5);
    EXPECT_EQ(player->Volume(), 0);

    EXPECT_FALSE(player->IsMuted());
    player->SetMute(true);
    EXPECT_TRUE(player->IsMuted());
    player->SetMute(false);
    EXPECT_FALSE(player->IsMuted());

    // The buffering time starts at 5000 ms.
    EXPECT_EQ(player->BufferingTimeMs(), 5000);
    player->SetBufferingTimeMs(8000);
    EXPECT_EQ(player->BufferingTimeMs(), 8000);
}

TEST_F(GstMediaPlayerTest, AnAddressOfAnUnsupportedSchemeEndsStoppedWithAnError)
{
    const std::string url = "mms://127.0.0.1/x";
    player->SetUrl(url);
    EXPECT_EQ(player->Url(), url);
    player->Play();
    EXPECT_TRUE(EndsStoppedWithError());
}

TEST_F(GstMediaPlayerTest, AnUnreachableAddressEndsStoppedWithAnError)
{
    player->SetUrl("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/live.mp3");
    player->Play();
    EXPECT_TRUE(EndsStoppedWithError());
}

TEST_F(GstMediaPlayerTest, ReportsTheStreamTitleInCp949)
{
    player->SetUrl(server.Url("/titled"));
    ASSERT_TRUE(player->Play());
    // Waits for the first title, which comes from the metadata after the first 4096-byte block.
    ASSERT_TRUE(RunUntil([this] { return !events.titles.empty(); }));
    EXPECT_EQ(events.titles.front(), title);
    player->Stop();
}

}  // namespace
