/*
 * Runs the whole service with two room servers and checks the head-count list it serves on a port
 * of its own. Each test reads the room list from the descriptor first. It then fetches the
 * head-count list and compares its lines, three fields each, with those rooms: same order, the
 * room's key, its member count and its CP949 title. Counts are driven by hand clients that log in
 * on the web to get a session, enter a room on its room server with a room login request, and
 * leave by dropping the connection. The last test checks which requests the port answers and what
 * the request log keeps of them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/chat/MtRoomLoginReq.h"
#include "Lib/util/Cp949.h"
#include "Lib/util/TextCase.h"
#include "service/Service.h"
#include "tests/support/AnswerLines.h"
#include "tests/support/ChatTestClient.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/HandWire.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::AnswerLines;
using obk::test::ChatTestClient;
using obk::test::DescriptorClient;
using obk::test::HandWire;
using obk::test::TempDir;

// The packet type a seated member receives when another member enters or leaves its room, as the
// counting test reads it.
constexpr std::uint16_t kMemberNotify = 1510;

struct ListedRoom {
    std::string key;
    std::string title;  // CP949, as listed
    int port = 0;
};

// The rooms of the served room list, in its order.
std::vector<ListedRoom> RoomList(const DescriptorClient& client)
{
    // Only lines with five fields are rooms: the key is field 0, the title field 1 and the room
    // server's port field 4. A failed request gives an empty list.
    std::vector<ListedRoom> rooms;
    const httplib::Result answer = client.Get(client.Address("mtalk.channelurl"));
    for (const std::string& line : DescriptorClient::Lines(answer).value_or(std::vector<std::string>())) {
        const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>());
        if (fields.size() == 5) {
            rooms.push_back({fields[0], fields[1], std::stoi(fields[4])});
        }
    }
    return rooms;
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class HeadCountListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        // Ports of 0 leave the choice to the system, so the tests read the bound ports back from
        // the service and the descriptor.
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        // Two room servers, so the list gathers its counts from both.
        config.roomPorts = {0, 0};
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        m_rooms = RoomList(*m_client);
        // More than two rooms, so there are always rooms left at zero beside the two the tests
        // fill.
        ASSERT_GT(m_rooms.size(), 2U);
    }

    std::string ListAddress() const
    {
        return "http://127.0.0.1:" + std::to_string(m_service.HeadCountPort()) + "/tonlet/mancount.txt";
    }

    // The list's lines split into their fields.
    std::vector<std::vector<std::string>> ListLines() const
    {
        // Every line must split into exactly three fields: key, count and title. A line that does
        // not is reported and skipped.
        std::vector<std::vector<std::string>> lines;
        const httplib::Result answer = m_client->Get(ListAddress());
        for (const std::string& line : DescriptorClient::Lines(answer).value_or(std::vector<std::string>())) {
            const std::optional<std::vector<std::string>> fields = AnswerLines::Fields(line);
            EXPECT_TRUE(fields && fields->size() == 3) << line;
            if (fields && fields->size() == 3) {
                lines.push_back(*fields);
            }
        }
        return lines;
    }

    // Room key → the count the list gives it.
    std::map<std::string, std::string> Counts() const
    {
        // Keyed by the room key as the list writes it; a later line with the same key would
        // replace an earlier one.
        std::map<std::string, std::string> counts;
        for (const std::vector<std::string>& fields : ListLines()) {
            counts[fields[0]] = fields[1];
        }
        return counts;
    }

    // Every room at 0 but those given.
    std::map<std::string, std::string> Expected(const std::map<std::string, std::string>& occupied) const
    {
        // Every room of the room list starts at "0" and the given ones overwrite it, so a
        // comparison also proves that the rooms nobody entered are listed at zero.
        std::map<std::string, std::string> counts;
        for (const ListedRoom& room : m_rooms) {
            counts[room.key] = "0";
        }
        for (const auto& [key, count] : occupied) {
            counts[key] = count;
        }
        return counts;
    }

    std::string SessionOf(const std::string& user, const std::string& password) const
    {
        const httplib::Result answer =
            m_client->PostForm(m_client->Address("loginurl"), "uid=" + user + "&pwd=" + password);
        const std::vector<std::string> lines = DescriptorClient::Lines(answer).value_or(std::vector<std::string>());
        // The web login's last line must begin with tonlet.otpkey=; the session is what follows
        // those 14 characters. Any other answer records a failure and gives an empty session.
        if (lines.empty() || lines.back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no web login for " << user;
            return "";
        }
        return lines.back().substr(14);
    }

    // A hand client seated in the room, the way the program's room link enters.
    static std::unique_ptr<ChatTestClient> Entered(int port, const std::string& user, const std::string& session,
                                                   const std::string& roomKey)
    {
        // The client is returned so that the member stays seated as long as the test holds it;
        // destroying it closes the connection. An answer result of 0 means the room took the
        // login.
        auto client = std::make_unique<ChatTestClient>(port);
        MtRoomLoginReq request;
        request.record.id = user;
        request.record.sessionKey = session;
        request.roomKey = roomKey;
        MtRoomLoginAck answer;
        EXPECT_TRUE(client->Send(request) && client->Read(answer)) << user << " in " << roomKey;
        EXPECT_EQ(answer.result, 0) << user << " in " << roomKey;
        return client;
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
    std::vector<ListedRoom> m_rooms;
};

TEST_F(HeadCountListTest, TheDescriptorNamesTheBoundPortWhereEveryRoomOfTheRoomListIsListedEmpty)
{
    // The list's port is the one actually bound, and the descriptor's mancounturl names that same
    // address.
    ASSERT_GT(m_service.HeadCountPort(), 0);
    EXPECT_EQ(m_client->Address("mtalk.mancounturl"), ListAddress());

    const httplib::Result answer = m_client->Get(ListAddress());
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=cp949");
    EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer");

    const std::vector<std::vector<std::string>> lines = ListLines();
    ASSERT_EQ(lines.size(), m_rooms.size());
    // Line i belongs to room i of the room list, with the same key, count 0 and the identical
    // CP949 title, which must also convert to UTF-8.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(m_rooms[i].key);
        EXPECT_EQ(lines[i], (std::vector<std::string>{m_rooms[i].key, "0", m_rooms[i].title}));
        EXPECT_TRUE(util::Cp949::ToUtf8(lines[i][2]).has_value());
    }
}

TEST_F(HeadCountListTest, CountsFollowTheMembersOfEachRoomServerAsTheyEnterAndLeave)
{
    const ListedRoom& first = m_rooms[0];
    const ListedRoom& second = m_rooms[1];
    // The two rooms must sit on different room servers, so the list has to gather counts from
    // both.
    ASSERT_NE(first.port, second.port);
    const std::string demo = SessionOf("demo", "demo1234");
    const std::string mina = SessionOf("mina", "mina1234");

    const std::unique_ptr<ChatTestClient> demoInFirst = Entered(first.port, "demo", demo, first.key);
    EXPECT_EQ(Counts(), Expected({{first.key, "1"}}));

    // Room keys are the rooms' whatever their case.
    auto minaInFirst = Entered(first.port, "mina", mina, util::ToLowerAscii(first.key));
    // The lowercased key seated the second member in the first room: the first member is told of
    // the entry, and the count becomes 2.
    EXPECT_EQ(HandWire::TypeOf(demoInFirst->ReadPacket()), kMemberNotify);
    EXPECT_EQ(Counts(), Expected({{first.key, "2"}}));

    // The same user in a room on the other server is counted there too, so one user can be counted
    // in two rooms at once.
    const std::unique_ptr<ChatTestClient> demoInSecond = Entered(second.port, "demo", demo, second.key);
    EXPECT_EQ(Counts(), Expected({{first.key, "2"}, {second.key, "1"}}));

    // Resetting the client closes its connection, which the service takes as leaving.
    minaInFirst.reset();
    // The room is told of the leaving after its count has changed.
    EXPECT_EQ(HandWire::TypeOf(demoInFirst->ReadPacket()), kMemberNotify);
    EXPECT_EQ(Counts(), Expected({{first.key, "1"}, {second.key, "1"}}));
}

TEST_F(HeadCountListTest, ItsPortServesTheListAloneAndLogsEachRequest)
{
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    // Only a GET of the exact path, with or without a query, is answered with the list. Another
    // file, the path in other case, the root and a POST of the list path all get 404.
    const Case cases[] = {
        {"GET", "/tonlet/mancount.txt", 200},
        {"GET", "/tonlet/mancount.txt?userid=demo", 200},
        {"GET", "/tonlet/descriptor.txt", 404},
        {"GET", "/tonlet/MANCOUNT.TXT", 404},
        {"GET", "/", 404},
        {"POST", "/tonlet/mancount.txt", 404},
    };
    httplib::Client client("127.0.0.1", m_service.HeadCountPort());
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    for (const Case& request : cases) {
        SCOPED_TRACE(std::string(request.method) + " " + request.path);
        const httplib::Result answer = std::string(request.method) == "GET"
                                           ? client.Get(request.path)
                                           : client.Post(request.path, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, request.status);
        // Every answer, 404s included, carries the no-referrer header.
        EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer");
    }
    const std::string log = ReadFile(m_service.RequestLogPath());
    // A log line ends with the method, the path, the query or '-', and one more field that is '-'
    // for these requests.
    EXPECT_NE(log.find(" GET /tonlet/mancount.txt userid=demo -\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" POST /tonlet/mancount.txt - -\n"), std::string::npos) << log;
}

}  // namespace
