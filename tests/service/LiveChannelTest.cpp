/*
 * Starts the service with a pinned server time and the stream files, logs in on the web and keeps
 * the session as a query string for the requests that need it. The key page hands out a key for a
 * channel name. Listen then takes the channel's address from the descriptor and reads it with that
 * key the way a player does, cutting the read once enough bytes have come. The tests check who
 * gets a key, that a key opens only its own channel and only once, and the title blocks added for
 * players that ask for them. They also check that Stop returns while a stream is being read, the
 * programme title page, and the keyless peer feeds of a service that offers them.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "service/Mp3FrameHeader.h"
#include "service/Service.h"
#include "service/server/UrlCoding.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using obk::test::DescriptorClient;
using obk::test::TempDir;

// A Monday at half past nine: "아름다운 아침" on LarkFM, "음악 캠프" on PulseFM.
constexpr const char* kPinnedNow = "20270315093000";
// Channel names as the key page takes them in fname.
constexpr const char* kLark = "Lark_A_NoP2P";
constexpr const char* kPulse = "Pulse_A_NoP2P";
// More than the head start the service sends at once, so that a read this long has waited on the pace.
constexpr std::size_t kPastHeadStart = 64 * 1024;
// Audio bytes between two title blocks, the interval the stream announces in icy-metaint.
constexpr std::size_t kTitleInterval = 8192;

// The largest layer III frame there is: 320 kbit/s at 32 kHz, padded.
constexpr std::size_t kMostFrameBytes = 1441;

// What a player got from a stream before it hung up.
struct Heard {
    int status = 0;
    httplib::Headers headers;
    std::string body;

    // Gives a value stored under the name, or an empty string when the stream sent no such header.
    std::string Header(const char* name) const
    {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// Where the run of whole frames from the audio's first byte ends: at the frame cut off by the end of the read, or
// at a byte that begins no frame.
std::size_t FramesEnd(const std::string& audio)
{
    // Parse is tried at each frame start. The walk stops at the first byte that begins no header,
    // or at a frame running past the end, and returns the offset reached.
    std::size_t at = 0;
    while (const std::optional<obk::Mp3FrameHeader> header = obk::Mp3FrameHeader::Parse(audio.substr(at))) {
        if (at + header->FrameBytes() > audio.size()) {
            break;
        }
        at += header->FrameBytes();
    }
    return at;
}

class LiveChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        config.serverTime = kPinnedNow;
        config.streamDir = OBK_STREAM_DIR;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        const httplib::Result login = m_client->PostForm(m_client->Address("loginurl"), "uid=demo&pwd=demo1234");
        ASSERT_TRUE(login && login->body.find("tonlet.otpkey=") != std::string::npos);
        // The key is the 64 characters after the 14-character tonlet.otpkey= prefix; it is
        // URL-encoded into the session query sent with member requests.
        const std::string key = login->body.substr(login->body.find("tonlet.otpkey=") + 14, 64);
        m_session = "uid=demo&otpkey=" + obk::UrlCoding::Encode(key) + "&userid=demo";
    }

    httplib::Result AskKey(const std::string& fname, const std::string& session) const
    {
        // fname and the session query go onto the key page's address exactly as passed, which lets
        // the refusal cases send no session or a made-up one.
        return m_client->Get(m_client->Address("mmskeyurl") + "?fname=" + fname + "&" + session);
    }

    // The key of an answer the client would take; empty when there is none.
    std::string KeyFor(const std::string& fname) const
    {
        // The whole body must be the XML declaration, then the mmskey element holding Key= and 32
        // lowercase hex digits in CDATA, then CRLF. Anything else, or a status other than 200,
        // counts as no key.
        static const std::regex kLine(
            R"(<\?xml version="1\.0"\?><mmskey><!\[CDATA\[Key=([0-9a-f]{32})\]\]></mmskey>\r\n)");
        const httplib::Result answer = AskKey(fname, m_session);
        std::smatch match;
        if (!answer || answer->status != 200 || !std::regex_match(answer->body, match, kLine)) {
            return "";
        }
        return match[1];
    }

    // Reads the channel of a descriptor key the way a player does, until enough bytes came or the stream ended;
    // the read time-out bounds every wait. The first bytes are announced to a test that waits for them.
    Heard Listen(const std::string& channelKey, const std::string& key, std::size_t enough, bool titles,
                 const std::function<void()>& started = {}) const
    {
        const std::string address = m_client->Address(channelKey);
        httplib::Client client("http://127.0.0.1:" + std::to_string(m_service.HttpPort()));
        client.set_connection_timeout(10);
        client.set_read_timeout(10);
        httplib::Headers headers;
        if (titles) {
            // Asking for titles this way makes the stream interleave title blocks with the audio.
            headers.emplace("Icy-MetaData", "1");
        }
        Heard heard;
        client.Get(
            address.substr(address.find('/', 7)) + "?Key=" + key, headers,
            [&heard](const httplib::Response& response) {
                // Keeps the status and headers; returning true lets the body be read.
                heard.status = response.status;
                heard.headers = response.headers;
                return true;
            },
            [&](const char* data, std::size_t length) {
                // started runs once, just before the first bytes are kept, so a waiting test knows
                // the stream flows.
                if (heard.body.empty() && started) {
                    started();
                }
                heard.body.append(data, length);
                // Returning false once enough bytes have arrived makes the client hang up. With
                // enough at npos, the read only ends when the stream does or the time-out fires.
                return heard.body.size() < enough;
            });
        return heard;
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
    std::string m_session;
};

TEST_F(LiveChannelTest, KeyAnswerPutsTheElementAfterTheDeclarationAndGoesToMembersOnly)
{
    // Each channel gets a key of its own.
    const std::string lark = KeyFor(kLark);
    const std::string pulse = KeyFor(kPulse);
    EXPECT_FALSE(lark.empty());
    EXPECT_FALSE(pulse.empty());
    EXPECT_NE(lark, pulse);

    struct Refusal {
        const char* name;
        std::string fname;
        std::string session;
        int status;
    };
    // A missing session and a session key nobody was given both get 403, and a channel name the
    // service does not know gets 404; none of these bodies may hold a key.
    const Refusal refusals[] = {
        {"no session", kLark, "", 403},
        {"a made-up session key", kLark, "uid=demo&otpkey=" + std::string(64, 'a') + "&userid=demo", 403},
        {"an unknown channel", "Owl_A_NoP2P", m_session, 404},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const httplib::Result answer = AskKey(refusal.fname, refusal.session);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, refusal.status);
        EXPECT_EQ(answer->body.find("Key="), std::string::npos);
    }
}

TEST_F(LiveChannelTest, AKeyOpensItsOwnChannelOnceAsEndlessMp3)
{
    const std::string lark = KeyFor(kLark);
    // Reads past the head start without asking for titles, so the body must be plain MP3 with no
    // icy-metaint header.
    const Heard heard = Listen("channel.1", lark, kPastHeadStart, false);
    EXPECT_EQ(heard.status, 200);
    EXPECT_EQ(heard.Header("Content-Type"), "audio/mpeg");
    EXPECT_EQ(heard.Header("icy-metaint"), "");
    // What follows the last whole frame can only be the frame the read cut off, shorter than the
    // largest layer III frame: 144 × 320000 / 32000 + 1 padding byte = 1441.
    ASSERT_GE(heard.body.size(), kPastHeadStart);
    // Plain audio: nothing but frames, up to the one the read cut off.
    EXPECT_LT(heard.body.size() - FramesEnd(heard.body), kMostFrameBytes);

    // A key is spent by its first use and opens only the channel it was asked for, while the other
    // channel's own key still opens that channel.
    EXPECT_EQ(Listen("channel.1", lark, 1, false).status, 403) << "the same key a second time";
    EXPECT_EQ(Listen("channel.1", KeyFor(kPulse), 1, false).status, 403) << "the other channel's key";
    EXPECT_EQ(Listen("channel.1", "", 1, false).status, 403) << "no key";
    EXPECT_EQ(Listen("channel.2", KeyFor(kPulse), 1, false).status, 200);

    const httplib::Result starts =
        m_client->Get("http://127.0.0.1:" + std::to_string(m_service.HttpPort()) + "/obk/recorded/streams");
    ASSERT_TRUE(starts);
    // Only the two streams that opened are recorded, each with its channel and member, in opening
    // order; the refused reads leave no line.
    EXPECT_EQ(starts->body, "channel=LarkFM&userid=demo\r\nchannel=PulseFM&userid=demo\r\n");
}

TEST_F(LiveChannelTest, ThePlayerThatAsksForTitlesGetsTheProgrammeOnAir)
{
    // Reads the first interval, the length byte and the longest block that byte can announce, 255
    // × 16 bytes, so the block is whole whatever its size: 8192 + 1 + 4080 = 12273 bytes.
    const Heard heard = Listen("channel.1", KeyFor(kLark), kTitleInterval + 1 + 255 * 16, true);
    ASSERT_EQ(heard.status, 200);
    EXPECT_EQ(heard.Header("icy-metaint"), std::to_string(kTitleInterval));
    ASSERT_GT(heard.body.size(), kTitleInterval);
    EXPECT_TRUE(obk::Mp3FrameHeader::Parse(heard.body)) << "audio comes first";
    // The byte right after the interval gives the block's size in units of 16.
    const std::size_t blockBytes = static_cast<unsigned char>(heard.body[kTitleInterval]) * 16U;
    const std::string block = heard.body.substr(kTitleInterval + 1, blockBytes);
    // The title here is 34 bytes in UTF-8, so its block is (34 + 15) / 16 × 16 = 48 bytes, the
    // length byte is 3, and the 14 bytes after the title must all be zero.
    const std::string title = "StreamTitle='아름다운 아침';";
    ASSERT_EQ(block.size(), (title.size() + 15) / 16 * 16);
    EXPECT_EQ(block.substr(0, title.size()), title);
    EXPECT_EQ(block.find_first_not_of('\0', title.size()), std::string::npos);
}

TEST_F(LiveChannelTest, StopEndsTheServiceWhileAStreamIsBeingRead)
{
    const std::string key = KeyFor(kPulse);
    std::promise<void> started;
    std::future<void> firstBytes = started.get_future();
    // The read runs on its own thread with no byte limit, so only the end of the stream or the
    // time-out can finish it; it signals its first bytes through the promise.
    std::future<Heard> reader = std::async(std::launch::async, [&] {
        return Listen("channel.2", key, std::string::npos, false, [&started] { started.set_value(); });
    });
    ASSERT_EQ(firstBytes.wait_for(10s), std::future_status::ready);

    // Stop runs on a third thread, so a hang shows as a timed-out wait instead of a test that
    // never ends. Both waits are bounded at 10 s, and the reader must return with the bytes it
    // had.
    std::future<void> stopping = std::async(std::launch::async, [this] { m_service.Stop(); });
    ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready) << "Stop waits on the endless stream";
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready) << "the stream goes on after Stop";
    EXPECT_FALSE(reader.get().body.empty());
}

TEST_F(LiveChannelTest, TitlePageShowsTheProgrammeAndItsHours)
{
    struct Case {
        std::string query;
        int status;
        std::vector<std::string> shown;
    };
    // The pinned 09:30 falls within the first programme's hours and before the second's, which
    // their two markers show. An unknown programme id gets 404 with a page that still has the
    // plain title.
    const Case cases[] = {
        {"ProgId=LK103&chnid=LarkFM&rvalue=7", 200,
         {"<title>OBK 코뿔소 - 아름다운 아침</title>", "<h1>아름다운 아침</h1>", "09:00 ~ 12:00", "방송 중"}},
        {"ProgId=PS207&chnid=PulseFM&rvalue=999", 200,
         {"<title>OBK 코뿔소 - 보이는 라디오 저녁 스튜디오</title>", "18:00 ~ 20:00", "방송 예정"}},
        {"ProgId=LK199&chnid=LarkFM&rvalue=0", 404, {"<title>OBK 코뿔소</title>"}},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.query);
        const httplib::Result answer =
            m_client->Get(m_client->Address("titleurl") + "?" + page.query + "&" + m_session);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, page.status);
        // Every answer, the 404 included, is UTF-8 HTML.
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
        for (const std::string& text : page.shown) {
            EXPECT_NE(answer->body.find(text), std::string::npos) << text << " in " << answer->body;
        }
    }
}

}  // namespace

TEST_F(LiveChannelTest, ThePeerNetworksFeedsPlayWithoutAKeyOnlyWhenTheServiceOffersThem)
{
    // The default service has no peer feeds: the feed path gets 404, and the descriptor's
    // useabacast is "0".
    httplib::Client plain("http://127.0.0.1:" + std::to_string(m_service.HttpPort()));
    const httplib::Result absent = plain.Get("/futurestream-larkfm-32?displayerrors=false&launchplayer=false");
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->status, 404);
    EXPECT_EQ(m_client->Address("useabacast"), "0");

    // A second service, with its own data directory and peerStreams on.
    obk::ServiceConfig config;
    config.dataDir = m_dir.Path() + "/peer";
    config.httpPort = 0;
    config.httpsPort = 0;
    config.streamDir = OBK_STREAM_DIR;
    config.peerStreams = true;
    obk::ObkService service;
    ASSERT_TRUE(service.Start(config)) << service.Error();
    EXPECT_EQ(DescriptorClient(service).Address("useabacast"), "1");
    httplib::Client peer("http://127.0.0.1:" + std::to_string(service.HttpPort()));
    peer.set_read_timeout(10);
    std::string body;
    int status = 0;
    // No Key is in the query: the peer feed plays without one, and the body starts with an MP3
    // frame header.
    peer.Get(
        "/futurestream-pulsefm-32?displayerrors=false&launchplayer=false",
        [&status](const httplib::Response& response) {
            status = response.status;
            return true;
        },
        [&body](const char* data, std::size_t length) {
            body.append(data, length);
            return body.size() < kPastHeadStart;
        });
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(obk::Mp3FrameHeader::Parse(body));
    const httplib::Result starts = peer.Get("/obk/recorded/streams");
    ASSERT_TRUE(starts);
    // The start is recorded with userid=peer instead of a member, and only in this service's own
    // record.
    EXPECT_EQ(starts->body, "channel=PulseFM&userid=peer\r\n");
}
