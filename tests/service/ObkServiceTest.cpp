#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "Lib/util/Util.h"
#include "service/Service.h"
#include "tests/support/AnswerLines.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::AnswerLines;
using obk::test::TempDir;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kPinnedTime = "20270315093000";
constexpr const char* kTextType = "text/plain; charset=cp949";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool AllDigits(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

obk::ServiceConfig TestConfig(const std::string& dataDir)
{
    obk::ServiceConfig config;
    config.dataDir = dataDir;
    config.httpPort = 0;
    config.httpsPort = 0;
    config.serverTime = kPinnedTime;
    return config;
}

httplib::Result PlainGet(int port, const std::string& path)
{
    httplib::Client client(kHost, port);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client.Get(path.c_str());
}

httplib::Result SecureGet(int port, const std::string& path, const std::string& caPath)
{
    httplib::SSLClient client(kHost, port);
    if (!caPath.empty()) {
        client.set_ca_cert_path(caPath.c_str());
    }
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client.Get(path.c_str());
}

// The answer's lines, after checking what every answer to the client must be: CP949 lines ended by CR LF,
// each shorter than the client's line buffer.
std::vector<std::string> ClientLines(const httplib::Result& result)
{
    std::vector<std::string> lines;
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return lines;
    }
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), kTextType);
    const std::optional<std::vector<std::string>> split = AnswerLines::Split(result->body);
    if (!split) {
        ADD_FAILURE() << "lines not ended by CR LF:\n" << result->body;
        return lines;
    }
    for (const std::string& line : *split) {
        EXPECT_LT(line.size() + 2, 1000U) << line;
        EXPECT_TRUE(util::Cp949::ToUtf8(line).has_value()) << "not CP949: " << line;
    }
    return *split;
}

class ObkServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(m_service.Start(TestConfig(DataDir()))) << m_service.Error();
    }

    std::string DataDir() const { return m_dir.Path() + "/data"; }
    std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(m_service.HttpPort()); }
    httplib::Result Get(const std::string& path) { return PlainGet(m_service.HttpPort(), path); }

    TempDir m_dir;
    obk::ObkService m_service;
};

enum class Kind {
    Http,       // an address on the service's http port
    Https,      // an address on its https port
    HeadCount,  // an address on the head-count port
    Exactly,    // the given text (UTF-8)
    Number,     // a decimal number
    Stamp,      // a stamp newer than the given built-in default
    Chat,       // the chat server of the configuration
};

struct ExpectedKey {
    const char* key;
    Kind kind;
    const char* value;
};

// Every key of the client's descriptor tables, written out here independently of the service.
constexpr ExpectedKey kDescriptorKeys[] = {
    {"version", Kind::Exactly, "2.056"},
    {"upgradeurl", Kind::Http, ""},
    {"exefilesize", Kind::Number, ""},
    {"wav.update", Kind::Stamp, "20071125000001"},
    {"wav.upgradeurl", Kind::Http, ""},
    {"wav.filesize", Kind::Number, ""},
    {"skin.update", Kind::Stamp, "20090326000001"},
    {"adskin.update", Kind::Stamp, "20080321000001"},
    {"tabskin.update", Kind::Stamp, "20080609000003"},
    {"dll.update", Kind::Stamp, "20080212000001"},
    {"skininfourl", Kind::Http, ""},
    {"adskininfourl", Kind::Http, ""},
    {"tabinfourl", Kind::Http, ""},
    {"tabmenuurl", Kind::Http, ""},
    {"dllinfourl", Kind::Http, ""},
    {"verreporturl", Kind::Http, ""},
    {"defaultskinid", Kind::Exactly, "skin1"},
    {"quickdock", Kind::Exactly, ""},
    {"loginurl", Kind::Https, ""},
    {"logouturl", Kind::Https, ""},
    {"registerurl", Kind::Http, ""},
    {"findaccurl", Kind::Http, ""},
    {"infourl", Kind::Http, ""},
    {"otploginurl", Kind::Http, ""},
    {"otplogouturl", Kind::Http, ""},
    {"logintype", Kind::Exactly, ""},
    {"agreementurl", Kind::Http, ""},
    {"regrealnameurl", Kind::Https, ""},
    {"channel.1", Kind::Http, ""},
    {"channel.2", Kind::Http, ""},
    {"channelurl.1", Kind::Http, ""},
    {"channelurl.2", Kind::Http, ""},
    {"mmskeyurl", Kind::Http, ""},
    {"useabacast", Kind::Exactly, "0"},
    {"autoplaydelay", Kind::Exactly, "1000"},
    {"viewradiourl", Kind::Http, ""},
    {"viewtvurl", Kind::Http, ""},
    {"ClosingViewRadioUrl", Kind::Http, ""},
    {"titleurl", Kind::Http, ""},
    {"programurl", Kind::Http, ""},
    {"pgmtableurl", Kind::Http, ""},
    {"servertimeurl", Kind::Http, ""},
    {"aboutprogramurl", Kind::Http, ""},
    {"mainhomeurl", Kind::Http, ""},
    {"logchannelurl", Kind::Http, ""},
    {"logloginurl", Kind::Http, ""},
    {"loglogouturl", Kind::Http, ""},
    {"logviewradiourl", Kind::Http, ""},
    {"logcloseviewradiourl", Kind::Http, ""},
    {"usebbbroad", Kind::Exactly, "0"},
    {"logbbbroadurl", Kind::Http, ""},
    {"velomiratoday", Kind::Http, ""},
    {"search.keyword", Kind::Exactly, "음악검색하기"},
    {"search.keyurl", Kind::Http, ""},
    {"search.keyschedule", Kind::Http, ""},
    {"search.url", Kind::Http, ""},
    {"linkboxurl", Kind::Http, ""},
    {"tabmenuscheduleurl", Kind::Http, ""},
    {"tabmenupageurl", Kind::Http, ""},
    {"balloonurl", Kind::Http, ""},
    {"noticeurl", Kind::Http, ""},
    {"marqueedefault", Kind::Exactly, "OBK 코뿔소와 함께 즐기세요"},
    {"djmsg.url", Kind::Http, ""},
    {"djmsg.default", Kind::Exactly, "OBK 코뿔소와 함께해 주셔서 감사합니다."},
    {"djmsg.scrollcnt", Kind::Number, ""},
    {"blockwritemilli", Kind::Exactly, "10000"},
    {"adurl", Kind::Http, ""},
    {"testpopadurl", Kind::Http, ""},
    {"loginadurl", Kind::Http, ""},
    {"logoutadurl", Kind::Http, ""},
    {"textad1", Kind::Http, ""},
    {"textad2", Kind::Http, ""},
    {"boardwriteurl", Kind::Http, ""},
    {"boardlisturl", Kind::Http, ""},
    {"voicehelpurl", Kind::Http, ""},
    {"voiceformurl", Kind::Http, ""},
    {"mymsg.newlisturl", Kind::Http, ""},
    {"mymsg.recvlisturl", Kind::Http, ""},
    {"mymsg.sentlisturl", Kind::Http, ""},
    {"mymsg.writeurl", Kind::Http, ""},
    {"mymsg.newcounturl", Kind::Http, ""},
    {"mymsg.blackwordlisturl", Kind::Http, ""},
    {"myvelo.myprogramurl", Kind::Http, ""},
    {"myvelo.noticeurl", Kind::Http, ""},
    {"myvelo.mypgmlisturl", Kind::Http, ""},
    {"myvelo.mypgmmanagerurl", Kind::Http, ""},
    {"kiwi.counturl", Kind::Http, ""},
    {"kiwi.usedurl", Kind::Http, ""},
    {"kiwi.chargedurl", Kind::Http, ""},
    {"kiwi.gifturl", Kind::Http, ""},
    {"kiwi.giveurl", Kind::Http, ""},
    {"kiwi.mallurl", Kind::Http, ""},
    {"kiwi.bonusurl", Kind::Http, ""},
    {"mtalk.channelurl", Kind::Http, ""},
    {"mtalk.noticeurl", Kind::Http, ""},
    {"mtalk.adminlisturl", Kind::Http, ""},
    {"mtalk.introurl", Kind::Http, ""},
    {"mtalk.mancounturl", Kind::HeadCount, ""},
    {"logmeadowtalkurl", Kind::Http, ""},
    {"friend.selurl", Kind::Http, ""},
    {"friend.accepturl", Kind::Http, ""},
    {"friend.addfriendurl", Kind::Http, ""},
    {"onmt.frientlisturl", Kind::Http, ""},
    {"onmt.mtinviteurl", Kind::Http, ""},
    {"velomira.1", Kind::Chat, ""},
    {"subvelomira.1", Kind::Chat, ""},
};

std::map<std::string, std::string> DescriptorValues(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        EXPECT_EQ(line.rfind("tonlet.", 0), 0U) << line;
        EXPECT_NE(equals, std::string::npos) << line;
        if (line.rfind("tonlet.", 0) != 0 || equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(7, equals - 7);
        EXPECT_TRUE(values.emplace(key, util::Cp949::ToUtf8Lossy(line.substr(equals + 1))).second)
            << "key given twice: " << key;
    }
    return values;
}

void CheckDescriptor(const std::map<std::string, std::string>& values, const obk::ObkService& service)
{
    const std::string http = "http://127.0.0.1:" + std::to_string(service.HttpPort()) + "/";
    const std::string https = "https://127.0.0.1:" + std::to_string(service.HttpsPort()) + "/";
    const std::string headCounts = "http://127.0.0.1:" + std::to_string(service.HeadCountPort()) + "/";
    std::set<std::string> expectedKeys;
    for (const ExpectedKey& expected : kDescriptorKeys) {
        expectedKeys.insert(expected.key);
        const auto found = values.find(expected.key);
        if (found == values.end()) {
            ADD_FAILURE() << "missing key " << expected.key;
            continue;
        }
        const std::string& value = found->second;
        SCOPED_TRACE(std::string(expected.key) + "=" + value);
        switch (expected.kind) {
        case Kind::Http:
            EXPECT_EQ(value.rfind(http, 0), 0U);
            EXPECT_GT(value.size(), http.size());
            break;
        case Kind::Https:
            EXPECT_EQ(value.rfind(https, 0), 0U);
            break;
        case Kind::HeadCount:
            EXPECT_EQ(value.rfind(headCounts, 0), 0U);
            EXPECT_GT(value.size(), headCounts.size());
            break;
        case Kind::Exactly:
            EXPECT_EQ(value, expected.value);
            break;
        case Kind::Number:
            EXPECT_TRUE(AllDigits(value));
            break;
        case Kind::Stamp:
            EXPECT_EQ(value.size(), 14U);
            EXPECT_TRUE(AllDigits(value));
            EXPECT_GT(value, std::string(expected.value));
            break;
        case Kind::Chat:
            EXPECT_EQ(value, "127.0.0.1:" + std::to_string(service.ChatPort()));
            break;
        }
    }
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(expectedKeys.count(key) == 1) << "unexpected key " << key << "=" << value;
    }
}

TEST_F(ObkServiceTest, DescriptorOverHttpAndVerifiedHttpsNamesEveryKeyAndPointsBackAtTheService)
{
    const httplib::Result plain = Get("/tonlet/descriptor.txt");
    const httplib::Result secure = SecureGet(m_service.HttpsPort(), "/tonlet/descriptor.txt", m_service.CaPath());
    const std::vector<std::string> plainLines = ClientLines(plain);
    const std::vector<std::string> secureLines = ClientLines(secure);
    ASSERT_FALSE(plainLines.empty());
    EXPECT_EQ(plainLines, secureLines);
    EXPECT_GT(m_service.ChatPort(), 0);
    EXPECT_GT(m_service.HeadCountPort(), 0);
    CheckDescriptor(DescriptorValues(plainLines), m_service);
    EXPECT_EQ(m_service.DescriptorAddress(),
              "https://127.0.0.1:" + std::to_string(m_service.HttpsPort()) + "/tonlet/descriptor.txt");
    EXPECT_EQ(m_service.HttpDescriptorAddress(), HttpBase() + "/tonlet/descriptor.txt");
}

TEST_F(ObkServiceTest, HttpsClientThatDoesNotTrustTheServiceCaIsRefused)
{
    const httplib::Result result = SecureGet(m_service.HttpsPort(), "/tonlet/descriptor.txt", "");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
}

TEST_F(ObkServiceTest, VersionReportsAreRecordedAndReadBackOldestFirst)
{
    const httplib::Params reports[] = {
        {{"gover", "2.056"}, {"osver", "6.1"}, {"prever", "2.0"}},
        {{"gover", "2.1"}, {"osver", "10.0"}, {"prever", "2.056"}},
        {{"gover", "2.1"}, {"osver", "6.1"}, {"prever", "2.1 beta&x=1"}},
    };
    httplib::Client client(kHost, m_service.HttpPort());
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    for (const httplib::Params& report : reports) {
        const httplib::Result answer = client.Get("/tonlet/verreport", report, httplib::Headers());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "tonlet.result=ok\r\n");
    }
    const httplib::Result recorded = Get("/obk/recorded/verreport");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->body,
              "gover=2.056&osver=6.1&prever=2.0\r\n"
              "gover=2.1&osver=10.0&prever=2.056\r\n"
              "gover=2.1&osver=6.1&prever=2.1%20beta%26x%3D1\r\n");
}

TEST_F(ObkServiceTest, RequestLogHasOneLinePerRequestWithSecretsMasked)
{
    ASSERT_TRUE(Get("/tonlet/servertime?otpkey=SECRET&pwd=SECRET2&uid=demo"));
    httplib::Client client(kHost, m_service.HttpPort());
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    const httplib::Result posted =
        client.Post("/tonlet/login", "uid=demo&pwd=SECRET3&PassWord=SECRET4", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "tonlet.login=failPW\r\n");

    const std::string log = ReadFile(m_service.RequestLogPath());
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    std::istringstream lines(log);
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        records.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
    }
    ASSERT_EQ(records.size(), 2U) << log;
    for (const std::vector<std::string>& record : records) {
        ASSERT_EQ(record.size(), 5U);
        EXPECT_EQ(record[0].size(), 14U);
        EXPECT_TRUE(AllDigits(record[0]));
    }
    EXPECT_EQ(records[0][1], "GET");
    EXPECT_EQ(records[0][2], "/tonlet/servertime");
    EXPECT_EQ(records[0][3], "otpkey=***&pwd=***&uid=demo");
    EXPECT_EQ(records[0][4], "-");
    EXPECT_EQ(records[1][1], "POST");
    EXPECT_EQ(records[1][2], "/tonlet/login");
    EXPECT_EQ(records[1][3], "-");
    EXPECT_EQ(records[1][4], "uid=demo&pwd=***&PassWord=***");
}

struct ListCase {
    const char* path;
    std::size_t fieldCount;
    std::vector<std::string> ids;
    // Index of the field holding a download address or link, and the path it must start with.
    std::size_t addressField;
    const char* addressPath;
    // Whether the field may hold one of the client's tab links instead.
    bool tabLinks = false;
};

TEST_F(ObkServiceTest, ListsHaveTheirShapes)
{
    const ListCase cases[] = {
        {"/tonlet/skininfo.txt", 5, {"skin1", "skin2", "skin3", "skin4", "_common_", "emoticon"}, 3, "/download/skin/"},
        {"/tonlet/tabinfo.txt", 5, {"skin1", "skin2"}, 3, "/download/tab/"},
        {"/tonlet/dllinfo.txt", 6, {"dll1", "dll2"}, 3, "/download/lib/"},
        {"/tonlet/tabmenu.txt", 3, {"5501", "5502", "5503", "5504", "5505"}, 2, "/", true},
    };
    for (const ListCase& list : cases) {
        SCOPED_TRACE(list.path);
        std::vector<std::string> ids;
        for (const std::string& line : ClientLines(Get(list.path))) {
            SCOPED_TRACE(line);
            const std::optional<std::vector<std::string>> fields = AnswerLines::Fields(line);
            ASSERT_TRUE(fields);
            ASSERT_EQ(fields->size(), list.fieldCount);
            for (const std::string& field : *fields) {
                EXPECT_FALSE(field.empty());
            }
            ids.push_back(fields->front());
            const std::string& link = (*fields)[list.addressField];
            EXPECT_TRUE(link.rfind(HttpBase() + list.addressPath, 0) == 0 ||
                        (list.tabLinks && link.rfind("app://tab/", 0) == 0))
                << link;
            if (list.fieldCount >= 5) {
                // Version text and size in bytes, as the update check reads them.
                EXPECT_NE((*fields)[1].find('.'), std::string::npos);
                EXPECT_TRUE(AllDigits((*fields)[4]));
            }
            if (list.fieldCount == 5) {
                // Packs unpack into the folder named by their id; the archive is named after it too.
                const std::string& address = (*fields)[3];
                EXPECT_EQ(address.substr(address.rfind('/') + 1).rfind(fields->front(), 0), 0U);
                EXPECT_EQ(address.substr(address.size() - 4), ".zip");
            }
            if (list.fieldCount == 6) {
                EXPECT_TRUE(AllDigits((*fields)[5]));
            }
        }
        EXPECT_EQ(ids, list.ids);
    }
}

TEST_F(ObkServiceTest, ListsCarryTheirKoreanNamesAndLibraryNames)
{
    const std::vector<std::string> menu = ClientLines(Get("/tonlet/tabmenu.txt"));
    const char* const menuNames[] = {"선곡표", "게시판", "초원톡", "쪽지", "선물"};
    // The programme and chat tabs are named by the links that open them, the member tabs by their pages.
    const std::string menuLinks[] = {
        "app://tab/mutable/?tabid=ID_T_Menu01&view=playlist",
        "app://tab/mutable/?tabid=ID_T_Menu02&view=board",
        "app://tab/meadow/?tabid=ID_T_Menu03&",
        HttpBase() + "/tab/memo.html",
        HttpBase() + "/tab/gift.html",
    };
    ASSERT_EQ(menu.size(), std::size(menuNames));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const std::vector<std::string> fields = AnswerLines::Fields(menu[i]).value_or(std::vector<std::string>(3));
        ASSERT_EQ(fields.size(), 3U) << menu[i];
        EXPECT_EQ(fields[1], util::Cp949::FromUtf8(menuNames[i]));
        EXPECT_EQ(fields[2], menuLinks[i]);
    }
    const std::vector<std::string> libraries = ClientLines(Get("/tonlet/dllinfo.txt"));
    ASSERT_EQ(libraries.size(), 2U);
    EXPECT_EQ(libraries[0].rfind("dll1;1.0;QxNetModule10;", 0), 0U);
    EXPECT_EQ(libraries[1].rfind("dll2;1.0;QxMixerRDll;", 0), 0U);
    EXPECT_EQ(libraries[0].substr(libraries[0].size() - 3), ";0;");
}

TEST_F(ObkServiceTest, ServerTimeIsThePinnedTime)
{
    const httplib::Result answer = Get("/tonlet/servertime");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, std::string("tonlet.servertime=") + kPinnedTime + "\r\n");
}

TEST_F(ObkServiceTest, UnknownPathsAnswer404WithoutRedirecting)
{
    const char* const paths[] = {
        "/nothing/here",
        "/tonlet/descriptorXtxt",  // a route path must not match as a pattern
        "/tonlet/descriptor.txt/more",
        "/download/../../etc/passwd",
        "/",
    };
    for (const char* path : paths) {
        const httplib::Result answer = Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_FALSE(answer->has_header("Location")) << path;
    }
    httplib::Client client(kHost, m_service.HttpPort());
    const httplib::Result posted = client.Post("/tonlet/descriptor.txt", "a=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 404);
}

TEST(ObkServiceRestart, KeepsTheCaAndTheServerCertificateAndOneDemoMember)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string data = dir.Path() + "/data";
    std::string firstCa;
    std::string firstServer;
    {
        obk::ObkService service;
        ASSERT_TRUE(service.Start(TestConfig(data))) << service.Error();
        firstCa = ReadFile(service.CaPath());
        firstServer = ReadFile(data + "/server.pem");
    }
    obk::ObkService service;
    ASSERT_TRUE(service.Start(TestConfig(data))) << service.Error();
    EXPECT_FALSE(firstCa.empty());
    EXPECT_EQ(ReadFile(service.CaPath()), firstCa);
    EXPECT_EQ(ReadFile(data + "/server.pem"), firstServer);
    const httplib::Result answer = SecureGet(service.HttpsPort(), "/tonlet/servertime", service.CaPath());
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    const std::string storePath = service.StorePath();
    service.Stop();

    obk::SqliteDatabase db;
    ASSERT_TRUE(db.Open(storePath));
    std::optional<obk::SqliteStatement> count = db.Prepare("SELECT COUNT(*) FROM members WHERE user_id = ?1");
    ASSERT_TRUE(count);
    ASSERT_TRUE(count->BindText(1, "demo"));
    ASSERT_EQ(count->Next(), obk::SqliteStatement::Step::Row);
    EXPECT_EQ(count->Integer(0), 1);
    std::optional<obk::SqliteStatement> all = db.Prepare("SELECT COUNT(*) FROM members");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->Next(), obk::SqliteStatement::Step::Row);
    EXPECT_EQ(static_cast<std::size_t>(all->Integer(0)), obk::DemoMembers::All().size());
}

TEST(ObkServiceRestart, ReplacesADamagedCaAndServesWithTheNewOne)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string data = dir.Path() + "/data";
    std::string firstCa;
    {
        obk::ObkService service;
        ASSERT_TRUE(service.Start(TestConfig(data))) << service.Error();
        firstCa = ReadFile(service.CaPath());
    }
    std::ofstream(data + "/ca.key", std::ios::binary | std::ios::trunc) << "-----BEGIN PRIVATE KEY-----\nbroken\n";

    obk::ObkService service;
    ASSERT_TRUE(service.Start(TestConfig(data))) << service.Error();
    EXPECT_NE(ReadFile(service.CaPath()), firstCa);
    const httplib::Result answer = SecureGet(service.HttpsPort(), "/tonlet/servertime", service.CaPath());
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
}

TEST(ObkServiceStore, DemoMemberSignsInOnlyWithItsPasswordWhichIsNotStored)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    obk::Store store;
    ASSERT_TRUE(store.Open(dir.Path() + "/store.sqlite3")) << store.Error();
    const std::optional<obk::Store::Member> member = store.Authenticate("demo", "demo1234");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->displayName, "데모청취자");
    EXPECT_FALSE(store.Authenticate("demo", "demo12345"));
    EXPECT_FALSE(store.Authenticate("demo", ""));
    EXPECT_FALSE(store.Authenticate("nobody", "demo1234"));
    store.Close();
    EXPECT_EQ(ReadFile(dir.Path() + "/store.sqlite3").find("demo1234"), std::string::npos);
}

TEST(ObkServiceStart, RefusesWhatItCannotServeSafely)
{
    struct Case {
        const char* name;
        void (*change)(obk::ServiceConfig&);
    };
    const Case cases[] = {
        {"every interface", [](obk::ServiceConfig& c) { c.host = "0.0.0.0"; }},
        {"a network address", [](obk::ServiceConfig& c) { c.host = "192.168.1.10"; }},
        {"a host name", [](obk::ServiceConfig& c) { c.host = "localhost"; }},
        {"an impossible month", [](obk::ServiceConfig& c) { c.serverTime = "20271315093000"; }},
        {"a short time", [](obk::ServiceConfig& c) { c.serverTime = "202703150930"; }},
        {"an empty version", [](obk::ServiceConfig& c) { c.offerVersion = ""; }},
        {"a version with a line break", [](obk::ServiceConfig& c) { c.offerVersion = "2.1\r\ntonlet.x=y"; }},
    };
    for (const Case& bad : cases) {
        TempDir dir;
        obk::ServiceConfig config = TestConfig(dir.Path() + "/data");
        bad.change(config);
        obk::ObkService service;
        EXPECT_FALSE(service.Start(config)) << bad.name;
        EXPECT_FALSE(service.Error().empty()) << bad.name;
        EXPECT_EQ(service.HttpPort(), -1) << bad.name;
    }
}

TEST(ObkServiceStart, RefusesAPortAnotherServiceHolds)
{
    struct Case {
        const char* name;
        void (*take)(obk::ServiceConfig&, const obk::ObkService&);
    };
    const Case cases[] = {
        {"http", [](obk::ServiceConfig& c, const obk::ObkService& held) { c.httpPort = held.HttpPort(); }},
        {"chat", [](obk::ServiceConfig& c, const obk::ObkService& held) { c.chatPort = held.ChatPort(); }},
        {"chat alone",
         [](obk::ServiceConfig& c, const obk::ObkService& held) {
             c.chatPort = held.ChatPort();
             c.chatOnly = true;
         }},
        {"head-count list",
         [](obk::ServiceConfig& c, const obk::ObkService& held) { c.headCountPort = held.HeadCountPort(); }},
        {"head-count list beside the chat alone",
         [](obk::ServiceConfig& c, const obk::ObkService& held) {
             c.headCountPort = held.HeadCountPort();
             c.chatOnly = true;
         }},
    };
    for (const Case& taken : cases) {
        TempDir dir;
        obk::ObkService first;
        ASSERT_TRUE(first.Start(TestConfig(dir.Path() + "/first"))) << first.Error();
        obk::ServiceConfig config = TestConfig(dir.Path() + "/second");
        taken.take(config, first);
        obk::ObkService second;
        EXPECT_FALSE(second.Start(config)) << taken.name;
        EXPECT_NE(second.Error().find("listen"), std::string::npos) << taken.name << ": " << second.Error();
        EXPECT_EQ(second.ChatPort(), 0) << taken.name;
        EXPECT_EQ(second.HeadCountPort(), -1) << taken.name;
        EXPECT_TRUE(second.RoomPorts().empty()) << taken.name;
        const httplib::Result stillServing = PlainGet(first.HttpPort(), "/tonlet/servertime");
        ASSERT_TRUE(stillServing) << taken.name;
        EXPECT_EQ(stillServing->status, 200) << taken.name;
    }
}

}  // namespace
