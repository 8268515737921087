/*
 * Checks obk::CommandLine::Parse, which turns a list of argument strings into an optional
 * ServiceConfig and fills the error string when it gives none. Options come as name and value
 * pairs, except --chat-only, which stands alone. --data is required: without it, even a valid
 * option is refused. The tests cover the defaults, every option at once, the flag's position,
 * comma-separated room ports and a table of refused inputs.
 */
#include <gtest/gtest.h>

#include "service/Service.h"

namespace {

// With only --data given, every other field keeps its default; serverTime stays empty and both
// flags are off.
TEST(CommandLine, DefaultsAreThoseOfTheDemo)
{
    std::string error;
    const std::optional<obk::ServiceConfig> config = obk::CommandLine::Parse({"--data", "/srv/obk"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->dataDir, "/srv/obk");
    EXPECT_EQ(config->host, "127.0.0.1");
    EXPECT_EQ(config->httpPort, 18080);
    EXPECT_EQ(config->httpsPort, 18443);
    EXPECT_EQ(config->chatPort, 22220);
    EXPECT_EQ(config->roomPorts, std::vector<int>{22230});
    EXPECT_EQ(config->headCountPort, 12380);
    EXPECT_EQ(config->roomCapacity, 200);
    EXPECT_EQ(config->offerVersion, "2.056");
    EXPECT_EQ(config->serverTime, "");
    EXPECT_FALSE(config->peerStreams);
    EXPECT_FALSE(config->chatOnly);
}

// Port values 0 and 65535 are accepted as the edges of the range. --room-port with one value gives
// a one-port list, --peer-streams on turns the peer streams on, and --data may come last and be a
// relative path.
TEST(CommandLine, TakesEveryOption)
{
    std::string error;
    const std::optional<obk::ServiceConfig> config = obk::CommandLine::Parse(
        {"--host", "127.0.0.2", "--http-port", "0", "--https-port", "65535", "--chat-port", "22221",
         "--room-port", "0", "--headcount-port", "12381", "--room-capacity", "1000", "--offer-version", "2.1", "--server-time", "20270315093000",
         "--peer-streams", "on", "--data", "rel/dir"},
        error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->dataDir, "rel/dir");
    EXPECT_EQ(config->host, "127.0.0.2");
    EXPECT_EQ(config->httpPort, 0);
    EXPECT_EQ(config->httpsPort, 65535);
    EXPECT_EQ(config->chatPort, 22221);
    EXPECT_EQ(config->roomPorts, std::vector<int>{0});
    EXPECT_EQ(config->headCountPort, 12381);
    EXPECT_EQ(config->roomCapacity, 1000);
    EXPECT_EQ(config->offerVersion, "2.1");
    EXPECT_EQ(config->serverTime, "20270315093000");
    EXPECT_TRUE(config->peerStreams);
    EXPECT_FALSE(config->chatOnly);
}

// The same flag comes first, between pairs and last. Since it takes no value, the pairs around it
// still line up, and --chat-port 0 is taken each time.
TEST(CommandLine, TakesTheChatServerAloneAsAFlagAnywhere)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--chat-only", "--data", "/d", "--chat-port", "0"},
        {"--data", "/d", "--chat-only", "--chat-port", "0"},
        {"--data", "/d", "--chat-port", "0", "--chat-only"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string error;
        const std::optional<obk::ServiceConfig> config = obk::CommandLine::Parse(arguments, error);
        ASSERT_TRUE(config) << ::testing::PrintToString(arguments) << ": " << error;
        EXPECT_TRUE(config->chatOnly);
        EXPECT_EQ(config->dataDir, "/d");
        EXPECT_EQ(config->chatPort, 0);
    }
}

// The ports keep their order and may repeat, as the three zeros show.
TEST(CommandLine, TakesSeveralRoomServersAsAListOfPorts)
{
    const struct {
        const char* ports;
        std::vector<int> parsed;
    } cases[] = {
        {"22230", {22230}},
        {"22230,22231", {22230, 22231}},
        {"0,0,0", {0, 0, 0}},
    };
    for (const auto& room : cases) {
        std::string error;
        const std::optional<obk::ServiceConfig> config =
            obk::CommandLine::Parse({"--data", "/d", "--room-port", room.ports}, error);
        ASSERT_TRUE(config) << room.ports << ": " << error;
        EXPECT_EQ(config->roomPorts, room.parsed) << room.ports;
    }
}

// Each case must fail and leave a message. They are: no --data or an empty one; ports outside 0 to
// 65535 or with trailing text; an empty room-port list item, including one at either end; any
// separator but a comma; a list for the head-count port; a room capacity below 1 or not a number;
// an unknown option; peer-streams given yes; a missing value; and a stray word.
TEST(CommandLine, RefusesMalformedArguments)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data"},
        {"--data", ""},
        {"--http-port", "0"},
        {"--data", "/d", "--http-port", "65536"},
        {"--data", "/d", "--http-port", "-1"},
        {"--data", "/d", "--https-port", "80x"},
        {"--data", "/d", "--chat-port", ""},
        {"--data", "/d", "--room-port", ""},
        {"--data", "/d", "--room-port", "22230,"},
        {"--data", "/d", "--room-port", ",22230"},
        {"--data", "/d", "--room-port", "22230,,22231"},
        {"--data", "/d", "--room-port", "22230;22231"},
        {"--data", "/d", "--room-port", "70000"},
        {"--data", "/d", "--headcount-port", "65536"},
        {"--data", "/d", "--headcount-port", "0,0"},
        {"--data", "/d", "--headcount-port"},
        {"--data", "/d", "--room-capacity", "0"},
        {"--data", "/d", "--room-capacity", "-5"},
        {"--data", "/d", "--room-capacity", "many"},
        {"--data", "/d", "--verbose", "1"},
        {"--data", "/d", "--peer-streams", "yes"},
        {"--data", "/d", "stray"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string error;
        EXPECT_FALSE(obk::CommandLine::Parse(arguments, error)) << ::testing::PrintToString(arguments);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(arguments);
    }
}

}  // namespace
