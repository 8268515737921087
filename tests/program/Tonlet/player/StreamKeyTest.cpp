/*
 * Tests the player's stream key: reading the key from one line of the key service's answer, adding
 * it to a stream address as a query parameter, and asking for it over a faked HTTP session with
 * the user and session globals. It also tests the radio channel table built from the service
 * descriptor. The request fixture points g_platform at the fake platform for its lifetime. The
 * channel test resets the global g_descriptor before and after, so no other test sees its keys.
 */
#include <gtest/gtest.h>

#include "program/Tonlet/service/ServiceDescriptor.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

// The cases show a key is read only when the element, its CDATA and the Key= prefix all sit on one
// line after some other text. A line beginning with "//" gives none. Spaces and CRLF after the
// element do not matter. The key is taken as written, with no decoding.
TEST(StreamKey, ReadsTheKeyOnlyFromAWholeElementThatDoesNotStartTheLine)
{
    struct Case {
        std::string line;
        std::optional<std::string> key;
    };
    // An empty key ("" from "Key=]]") counts as a found key, unlike std::nullopt for a line with
    // no whole element.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><mmskey><![CDATA[Key=abc]]></mmskey>  \r\n", "abc"},
        {"<mmskey><![CDATA[Key=abc]]></mmskey>", std::nullopt},
        {"x<mmskey><![CDATA[Key=abc", std::nullopt},
        // The rest of an element split over two lines.
        {"]]></mmskey>", std::nullopt},
        {"<a>x</a> <mmskey><![CDATA[Key=k1]]></mmskey><b>y</b>", "k1"},
        {"x<mmskey><![CDATA[Key=a&b c%2F=]]></mmskey>", "a&b c%2F="},
        {"// x<mmskey><![CDATA[Key=abc]]></mmskey>", std::nullopt},
        {"x<mmskey><![CDATA[Key=]]></mmskey>", ""},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The line is streamed into the failure message so that a failing case can be told apart.
        EXPECT_EQ(StreamKey::ParseStreamKeyLine(c.line), c.key) << c.line;
    }
}

// The first parameter joins with "?" and a later one with "&"; the key is percent-encoded, so
// "a&b" becomes "a%26b" and cannot split into two parameters.
TEST(StreamKey, TheKeyIsOneEncodedParameterOfTheStreamAddress)
{
    EXPECT_EQ(StreamKey::StreamAddress("http://127.0.0.1/live/larkfm", "k1"), "http://127.0.0.1/live/larkfm?Key=k1");
    EXPECT_EQ(StreamKey::StreamAddress("http://127.0.0.1/live?ch=1", "a&b"), "http://127.0.0.1/live?ch=1&Key=a%26b");
}

class StreamKeyRequest : public AppFixture {
protected:
    // Without g_platform set, the request would have no fake client to answer it; clearing it
    // afterwards keeps later tests off a destroyed platform.
    StreamKeyRequest() { g_platform = &platform.Get(); }
    ~StreamKeyRequest() override { g_platform = nullptr; }
};

TEST_F(StreamKeyRequest, AsksForTheChannelsKeyWithTheListenersSession)
{
    g_userId = "demo";
    g_sessionKey = "S1";
    // LarkFM is asked for as fname Lark_A_NoP2P, with the user id twice and the session key as
    // otpkey.
    const std::string address = g_descriptor.Get("mmskeyurl") + "?fname=Lark_A_NoP2P&uid=demo&otpkey=S1&userid=demo";
    platform::FakeHttpClient::Answer answer;
    answer.body = "<?xml version=\"1.0\"?><mmskey><![CDATA[Key=K7]]></mmskey>\n";
    platform.http.SetAnswer(address, answer);
    const auto session = platform.http.CreateSession({});
    StreamKey keys;
    // The key comes back and is also kept in g_streamKey.
    EXPECT_EQ(keys.RequestStreamKey(session.get(), "LarkFM"), "K7");
    EXPECT_EQ(g_streamKey, "K7");
    ASSERT_EQ(platform.http.RequestedUrls().size(), 1u);
    EXPECT_EQ(platform.http.RequestedUrls()[0], address);

    // Only the two radio channels, spelled exactly, have keys.
    EXPECT_EQ(keys.RequestStreamKey(session.get(), "larkfm"), "");
    // A lower-case "larkfm" and an unknown channel both give "", clear g_streamKey and send no
    // request, so the count stays at one.
    EXPECT_EQ(keys.RequestStreamKey(session.get(), "OBKTV"), "");
    EXPECT_TRUE(g_streamKey.empty());
    EXPECT_EQ(platform.http.RequestedUrls().size(), 1u);
}

TEST(RadioChannels, FindsTheTwoChannelsIgnoringCaseAndTakesTheirAddresses)
{
    g_descriptor = ServiceDescriptor();
    // "channel.N" gives the stream address and "channelurl.N" the home page; key 1 is index 0 and
    // key 2 is index 1.
    g_descriptor.Set("channel.1", "http://127.0.0.1/live/larkfm");
    g_descriptor.Set("channelurl.2", "http://127.0.0.1/channel/pulsefm.html");
    RadioChannels channels;
    // Refresh builds the table from the descriptor keys set just above.
    channels.Refresh();
    // Unlike RequestStreamKey, this lookup ignores case; an unknown name gives -1.
    EXPECT_EQ(channels.FindRadioChannel("larkfm"), 0);
    EXPECT_EQ(channels.FindRadioChannel("PulseFM"), 1);
    EXPECT_EQ(channels.FindRadioChannel("OBKTV"), -1);
    EXPECT_EQ(channels.At(0).streamAddress, "http://127.0.0.1/live/larkfm");
    EXPECT_EQ(channels.At(1).homePage, "http://127.0.0.1/channel/pulsefm.html");
    g_descriptor = ServiceDescriptor();
}

}  // namespace
