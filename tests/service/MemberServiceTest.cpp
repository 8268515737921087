/*
 * Drives a running ObkService over HTTPS and HTTP through DescriptorClient, which takes its
 * addresses from the service's descriptor. It checks member login, session keys, the member
 * endpoints, request logging and the info page. It then opens the SQLite store directly to check a
 * schema upgrade and listener addition, and finally parses the command line. Each fixture test
 * starts the service on a fresh temporary data directory with both ports set to 0 and a pinned
 * server clock. Start can be called again to restart on the same data with another clock. Logins
 * go through KeyOf, and the key it returns is sent back as the otpkey between the uid and userid
 * fields that SessionQuery builds.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "service/Service.h"
#include "service/server/UrlCoding.h"
#include "service/store/PasswordHasher.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::DescriptorClient;
using obk::test::TempDir;

// Server clock for every fixture test unless a test restarts with another one; it reads as
// 09:30:00, so a key issued now expires at 21:30:00 the same day, as the expiry test traces.
constexpr const char* kPinnedNow = "20270315093000";
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Converts UTF-8 test text to the CP949 bytes the service answers in; a failed conversion gives an
// empty string, which makes the later comparison fail instead of throwing.
std::string Cp949(const char* utf8)
{
    return util::Cp949::FromUtf8(utf8).value_or("");
}

// Reads the whole file in binary; a missing file yields an empty string, so the absence checks on
// the log would pass while the presence checks fail.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Builds the session part of a member request: the id appears twice, as uid and userid, with the
// key between them, each value URL-encoded; for userId demo and key k it gives
// uid=demo&otpkey=k&userid=demo.
std::string SessionQuery(const std::string& userId, const std::string& key)
{
    const std::string id = obk::UrlCoding::Encode(userId);
    return "uid=" + id + "&otpkey=" + obk::UrlCoding::Encode(key) + "&userid=" + id;
}

class MemberServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test at once if the temporary directory could not be made, since every path
        // below is built on it.
        ASSERT_FALSE(m_dir.Path().empty());
        Start(kPinnedNow);
    }

    void Start(const std::string& now)
    {
        // Stops first because SetUp and later restarts share one service object; restarting on the
        // same data directory keeps stored members and issued keys.
        m_service.Stop();
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        // Port 0 lets the service pick free ports, so the client is rebuilt below because the
        // addresses change with each start.
        config.httpPort = 0;
        config.httpsPort = 0;
        config.serverTime = now;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
        // The login address must be HTTPS before any test sends a password to it.
        ASSERT_EQ(m_client->Address("loginurl").rfind("https://", 0), 0U);
    }

    // The answer's lines, checked to be an answer at all.
    std::vector<std::string> Lines(const httplib::Result& result) const
    {
        // A transport error is reported with its text but the method carries on, so the next
        // expectation can still show the body.
        EXPECT_TRUE(result) << (result ? "" : httplib::to_string(result.error()));
        const std::optional<std::vector<std::string>> lines = DescriptorClient::Lines(result);
        EXPECT_TRUE(lines) << (result ? result->body : "");
        // An answer that is not line-shaped yields an empty vector, which then fails the caller's
        // comparisons.
        return lines.value_or(std::vector<std::string>());
    }

    std::vector<std::string> Login(const std::string& body) const
    {
        const httplib::Result answer = m_client->PostForm(m_client->Address("loginurl"), body);
        // The status is only expected, not asserted, so a failed status still returns the lines
        // for the caller to compare.
        EXPECT_TRUE(answer && answer->status == 200);
        return Lines(answer);
    }

    // The session key of a successful login; empty after a failed check.
    std::string KeyOf(const std::string& userId, const std::string& password) const
    {
        const std::vector<std::string> lines =
            Login("uid=" + obk::UrlCoding::Encode(userId) + "&pwd=" + obk::UrlCoding::Encode(password));
        // A successful login answers tonlet.login=ok first and the key line last; anything else
        // counts as a failed login here.
        if (lines.empty() || lines.front() != "tonlet.login=ok" || lines.back().rfind("tonlet.otpkey=", 0) != 0) {
            ADD_FAILURE() << "no login for " << userId;
            return "";
        }
        // 14 is the length of tonlet.otpkey=, so the rest of the line is the key.
        return lines.back().substr(14);
    }

    // Asks a member endpoint the way the client does: a form POST, or a GET with the query after the address.
    httplib::Result AskFor(const std::string& key, const std::string& parameters) const
    {
        const std::string address = m_client->Address(key);
        // Only the programme list is fetched with GET; every other member endpoint takes its
        // parameters as a form body.
        if (key == "myvelo.mypgmlisturl") {
            return m_client->Get(address + "?" + parameters);
        }
        return m_client->PostForm(address, parameters);
    }

    // Declared first, so it is destroyed last, after the service and client objects that use the
    // directory are gone.
    TempDir m_dir;
    obk::ObkService m_service;
    // Rebuilt on each Start, because its addresses come from the service just started.
    std::unique_ptr<DescriptorClient> m_client;
};

TEST_F(MemberServiceTest, LoginAnswersEveryCaseInTheClientsGrammarWithTheCodeFirst)
{
    struct Case {
        const char* name;
        const char* type;
        std::string body;
        std::vector<std::string> lines;  // before the session key, which a successful login adds last
        bool keyed;
    };
    // Failures answer with the code line alone and no key. A form that cannot be read as uid and
    // pwd, whether empty, badly escaped, split with semicolons or sent as JSON, is answered as an
    // unknown id. A known id with no password is a wrong password. The blacklisted member with a
    // wrong password gets failPW, not failBlackID, so the password is checked before the
    // blacklist.
    const Case cases[] = {
        {"a member", kForm, "uid=demo&pwd=demo1234",
         {"tonlet.login=ok", "tonlet.name=" + Cp949("데모청취자"), "tonlet.logintype=obk", "tonlet.agreement=yes"},
         true},
        {"a member yet to agree",
         kForm,
         "uid=newbie&pwd=newbie1234",
         {"tonlet.login=ok", "tonlet.name=" + Cp949("새내기청취자"), "tonlet.logintype=obk",
          "tonlet.agreement=no"},
         true},
        {"encoded values", kForm, "uid=%64emo&pwd=demo%31234", {"tonlet.login=ok"}, true},
        {"a wrong password", kForm, "uid=demo&pwd=demo12345", {"tonlet.login=failPW"}, false},
        {"no password", kForm, "uid=demo", {"tonlet.login=failPW"}, false},
        {"an unknown id", kForm, "uid=nobody&pwd=demo1234", {"tonlet.login=fallNotExistID"}, false},
        {"a blacklisted member", kForm, "uid=blocked&pwd=blocked1234", {"tonlet.login=failBlackID"}, false},
        {"a blacklisted member's wrong password", kForm, "uid=blocked&pwd=x", {"tonlet.login=failPW"}, false},
        {"a seceding member", kForm, "uid=leaving&pwd=leaving1234", {"tonlet.login=failSecedingID"}, false},
        {"no id", kForm, "pwd=demo1234", {"tonlet.login=fallNotExistID"}, false},
        {"an empty form", kForm, "", {"tonlet.login=fallNotExistID"}, false},
        {"a broken escape", kForm, "uid=de%ZZmo&pwd=demo1234", {"tonlet.login=fallNotExistID"}, false},
        {"fields without separators", kForm, "uid=demo;pwd=demo1234", {"tonlet.login=fallNotExistID"}, false},
        {"not a form", "application/json", "{\"uid\":\"demo\",\"pwd\":\"demo1234\"}",
         {"tonlet.login=fallNotExistID"}, false},
    };
    for (const Case& login : cases) {
        SCOPED_TRACE(login.name);
        // Each body is sent with its own content type, so the JSON case reaches the login with a
        // type other than a form.
        const httplib::Result answer = m_client->Post(m_client->Address("loginurl"), login.body, login.type);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=cp949");
        std::vector<std::string> lines = Lines(answer);
        // An empty answer has no line to hold the code, so the case stops here.
        ASSERT_FALSE(lines.empty());
        if (login.keyed) {
            // A keyed answer must end in a key of 64 lowercase hex characters; when the last line
            // is not a key line, the key stays empty and the size check reports it.
            const std::string key = lines.back().rfind("tonlet.otpkey=", 0) == 0 ? lines.back().substr(14) : "";
            EXPECT_EQ(key.size(), 64U) << lines.back();
            EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
            lines.pop_back();
            // Drops the key and trims the answer to the expected length, so the encoded case,
            // which expects only the code line, ignores the name, login type and agreement lines
            // after it: 5 lines become 4 after the pop, then 1.
            lines.resize(std::min(lines.size(), login.lines.size()));
        }
        EXPECT_EQ(lines, login.lines);
    }
}

TEST_F(MemberServiceTest, PasswordInTheAddressInsteadOfTheFormIsNotTaken)
{
    // The fields sit in the query of a POST whose form is empty, and the login reads only the
    // body, so it sees no id.
    const httplib::Result answer =
        m_client->PostForm(m_client->Address("loginurl") + "?uid=demo&pwd=demo1234", "");
    EXPECT_EQ(Lines(answer), std::vector<std::string>{"tonlet.login=fallNotExistID"});
}

TEST_F(MemberServiceTest, MemberEndpointsAnswerOnlyTheKeysOwner)
{
    // Logs in two members so that newbie's valid key can stand in as another member's key among
    // the refusals.
    const std::string key = KeyOf("demo", "demo1234");
    const std::string otherKey = KeyOf("newbie", "newbie1234");
    ASSERT_FALSE(key.empty());
    struct Endpoint {
        const char* key;
        std::string extra;  // parameters before the session query, which names the member
        std::vector<std::string> answer;
    };
    const Endpoint endpoints[] = {
        {"kiwi.counturl", "", {"tonlet.kiwicount=12"}},
        {"mymsg.newcounturl", "", {"tonlet.newmsgcount=2"}},
        {"myvelo.mypgmlisturl",
         "",
         {"MTLK102;" + Cp949("라크 모닝") + ";", "MTPS207;" + Cp949("보이는 라디오 저녁 스튜디오") + ";",
          "MTLK110;" + Cp949("별밤 공개방송") + ";"}},
        {"kiwi.bonusurl", "svcid=SI10000000001&remark=&", {"tonlet.result=ok"}},
        {"otploginurl", "", {"tonlet.result=ok"}},
    };
    struct Asker {
        const char* name;
        std::string session;
    };
    // The refusals cover a missing or wrong key, a key paired with another id, an id or key given
    // twice with different values, and a key with no id at all.
    const Asker refused[] = {
        {"no key", "uid=demo&userid=demo"},
        {"an empty key", SessionQuery("demo", "")},
        {"a made-up key", SessionQuery("demo", std::string(64, 'a'))},
        {"another member's key", SessionQuery("demo", otherKey)},
        {"another member's id", SessionQuery("newbie", key)},
        {"a second id", SessionQuery("demo", key) + "&userid=newbie"},
        {"the key and no id", "otpkey=" + key},
        {"a second key", SessionQuery("demo", key) + "&otpkey=" + otherKey},
    };
    for (const Endpoint& endpoint : endpoints) {
        SCOPED_TRACE(endpoint.key);
        for (const Asker& asker : refused) {
            SCOPED_TRACE(asker.name);
            // The extra parameters come first, so kiwi.bonusurl still carries its svcid and remark
            // ahead of the session.
            const httplib::Result answer = AskFor(endpoint.key, endpoint.extra + asker.session);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 403);
            // A refusal is 403 with an empty body, unlike a failed login, which is 200 with a code
            // line.
            EXPECT_EQ(answer->body, "");
        }
        // Only demo's own session gets 200 and the endpoint's fixed answer for the demo member.
        const httplib::Result answer = AskFor(endpoint.key, endpoint.extra + SessionQuery("demo", key));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(Lines(answer), endpoint.answer);
    }
}

TEST_F(MemberServiceTest, KeyIsRefusedAfterLogoutAndAfterTheNextLogin)
{
    const std::string first = KeyOf("demo", "demo1234");
    const std::string second = KeyOf("demo", "demo1234");
    // Two logins of the same member give different keys, and the second replaces the first, which
    // is then refused.
    ASSERT_NE(first, second);
    const auto giftCount = [this](const std::string& key) {
        // userid=demo repeats the id that the session query also gives; a repeated id with the
        // same value is accepted, unlike a second id with another value.
        const httplib::Result answer = AskFor("kiwi.counturl", "userid=demo&" + SessionQuery("demo", key));
        return answer ? answer->status : 0;
    };
    EXPECT_EQ(giftCount(first), 403);
    EXPECT_EQ(giftCount(second), 200);

    const std::string logout = m_client->Address("logouturl");
    ASSERT_EQ(logout.rfind("https://", 0), 0U);
    // A logout naming newbie with demo's key is refused, and the key still works afterwards.
    const httplib::Result other = m_client->PostForm(logout, "uid=newbie&" + SessionQuery("newbie", second));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    EXPECT_EQ(other->body, "tonlet.logout=fail\r\n");
    EXPECT_EQ(giftCount(second), 200);

    const httplib::Result out = m_client->PostForm(logout, "uid=demo&" + SessionQuery("demo", second));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    EXPECT_EQ(out->body, "tonlet.logout=ok\r\n");
    // Logging out with the owner's id ends the key, so a second logout with it fails as well.
    EXPECT_EQ(giftCount(second), 403);
    const httplib::Result again = m_client->PostForm(logout, "uid=demo&" + SessionQuery("demo", second));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403);
    EXPECT_EQ(again->body, "tonlet.logout=fail\r\n");
}

TEST_F(MemberServiceTest, KeyExpiresTwelveHoursAfterTheLoginOnTheServiceClockAndOutlivesARestart)
{
    const std::string key = KeyOf("demo", "demo1234");
    ASSERT_FALSE(key.empty());
    struct Case {
        const char* now;
        int status;
    };
    // The login happened at 09:30:00 on the 15th, so the key lasts to 21:29:59 and is refused from
    // 21:30:00, exactly twelve hours on.
    const Case cases[] = {
        {"20270315093000", 200},
        {"20270315212959", 200},
        {"20270315213000", 403},
        {"20270316093000", 403},
    };
    for (const Case& later : cases) {
        SCOPED_TRACE(later.now);
        // Restarting with the case's clock keeps the data directory, so acceptance also shows the
        // key survived the restart in the store.
        Start(later.now);
        const httplib::Result answer = AskFor("mymsg.newcounturl", SessionQuery("demo", key));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, later.status);
    }
}

TEST_F(MemberServiceTest, ReportsNoticesAndListeningLogsAreRecordedAsSent)
{
    const std::string key = KeyOf("demo", "demo1234");
    const std::string session = SessionQuery("demo", key);
    // The third remark keeps its percent escapes in the record, as the readback below shows.
    for (const char* report : {"svcid=SI10000000001&remark=", "svcid=SI10000000002&remark=LK102",
                               "svcid=SI10000000004&remark=a%26b%3Dc"}) {
        EXPECT_EQ(Lines(AskFor("kiwi.bonusurl", "userid=demo&" + std::string(report) + "&" + session)),
                  std::vector<std::string>{"tonlet.result=ok"});
    }
    // An empty svcid is a bad request and is not recorded, since the readback holds only the three
    // good reports.
    const httplib::Result noService = AskFor("kiwi.bonusurl", "userid=demo&svcid=&remark=x&" + session);
    ASSERT_TRUE(noService);
    EXPECT_EQ(noService->status, 400);
    EXPECT_EQ(Lines(AskFor("otploginurl", session)), std::vector<std::string>{"tonlet.result=ok"});
    const struct {
        const char* key;
        const char* query;
    } logs[] = {
        {"logloginurl", "?userid=demo&progid=LK102&chnid=L&"},
        {"loglogouturl", "?userid=demo&progid=PS207&chnid=P&"},
        {"logviewradiourl", "?userid=demo&progid=PS207&chnid=P&"},
        {"logcloseviewradiourl", "?userid=demo&progid=PS207&chnid=X&"},
    };
    for (const auto& log : logs) {
        // Each log address refuses a request without the session, and the refusal is not recorded
        // either.
        const auto refused = m_client->Get(m_client->Address(log.key) + log.query);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << log.key << " without the session";
        EXPECT_EQ(Lines(m_client->Get(m_client->Address(log.key) + log.query + session)),
                  std::vector<std::string>{"tonlet.result=ok"})
            << log.key;
    }

    // The recordings are read over plain HTTP on the service's HTTP port instead of through the
    // descriptor's addresses.
    const std::string base = "http://127.0.0.1:" + std::to_string(m_service.HttpPort());
    EXPECT_EQ(Lines(m_client->Get(base + "/obk/recorded/bonus")),
              (std::vector<std::string>{"userid=demo&svcid=SI10000000001&remark=",
                                        "userid=demo&svcid=SI10000000002&remark=LK102",
                                        "userid=demo&svcid=SI10000000004&remark=a%26b%3Dc"}));
    EXPECT_EQ(Lines(m_client->Get(base + "/obk/recorded/otplogin")), std::vector<std::string>{"userid=demo"});
    // Each log endpoint is recorded under its own log name, in the order sent, without the session
    // fields.
    EXPECT_EQ(Lines(m_client->Get(base + "/obk/recorded/listening")),
              (std::vector<std::string>{"log=listen-on&userid=demo&progid=LK102&chnid=L",
                                        "log=listen-off&userid=demo&progid=PS207&chnid=P",
                                        "log=viewradio-on&userid=demo&progid=PS207&chnid=P",
                                        "log=viewradio-off&userid=demo&progid=PS207&chnid=X"}));
}

TEST_F(MemberServiceTest, RequestLogNeverHoldsThePasswordOrTheKey)
{
    const std::string password = "demo1234";
    const std::string key = KeyOf("demo", password);
    ASSERT_FALSE(key.empty());
    const std::string session = SessionQuery("demo", key);
    // Touches a GET endpoint, a form endpoint, the info page and logout, so each kind of request
    // line carrying the key is written to the log.
    ASSERT_TRUE(AskFor("myvelo.mypgmlisturl", "userid=demo&" + session));
    ASSERT_TRUE(AskFor("kiwi.bonusurl", "userid=demo&svcid=SI10000000001&remark=&" + session));
    ASSERT_TRUE(m_client->Get(m_client->Address("infourl") + "?" + session));
    ASSERT_TRUE(m_client->PostForm(m_client->Address("logouturl"), "uid=demo&" + session));

    const std::string log = ReadFile(m_service.RequestLogPath());
    EXPECT_EQ(log.find(password), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << log;
    // Checks the first 16 characters too, so a log holding a shortened key would also fail.
    EXPECT_EQ(log.find(key.substr(0, 16)), std::string::npos) << log;
    // Lines read as method, path, query or -, then body or -, with the pwd and otpkey values
    // masked as ***.
    EXPECT_NE(log.find("POST /tonlet/login - uid=demo&pwd=***\n"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /tonlet/mypgmlist.txt userid=demo&uid=demo&otpkey=***&userid=demo -"), std::string::npos)
        << log;
}

TEST_F(MemberServiceTest, InfoPageShowsTheKeysOwnerAndOnlyThem)
{
    const std::string key = KeyOf("demo", "demo1234");
    const std::string info = m_client->Address("infourl");
    const httplib::Result own = m_client->Get(info + "?" + SessionQuery("demo", key));
    const httplib::Result none = m_client->Get(info);
    const httplib::Result other = m_client->Get(info + "?" + SessionQuery("newbie", key));
    // The info page answers with and without a session, but only the owner's session shows the
    // display name and the count 12 that kiwi.counturl also answers.
    ASSERT_TRUE(own && none && other);
    EXPECT_NE(own->body.find("데모청취자"), std::string::npos) << own->body;
    EXPECT_NE(own->body.find("12개"), std::string::npos) << own->body;
    for (const httplib::Result* page : {&none, &other}) {
        EXPECT_EQ((*page)->status, 200);
        EXPECT_EQ((*page)->body.find("데모청취자"), std::string::npos);
        // Both a missing session and a key paired with another id get the page meant for a visitor
        // who is not logged in, still with status 200.
        EXPECT_NE((*page)->body.find("로그인한 뒤에"), std::string::npos);
    }
}

// A store of the first schema, as the service wrote it before members had a standing, keys and programmes.
constexpr const char* kFirstSchema =
    "CREATE TABLE members (user_id TEXT PRIMARY KEY, display_name TEXT NOT NULL, salt BLOB NOT NULL,"
    "  iterations INTEGER NOT NULL, password_hash BLOB NOT NULL);"
    "CREATE TABLE version_reports (id INTEGER PRIMARY KEY AUTOINCREMENT, reported_at TEXT NOT NULL,"
    "  gover TEXT NOT NULL, osver TEXT NOT NULL, prever TEXT NOT NULL);"
    "INSERT INTO version_reports (reported_at, gover, osver, prever) VALUES ('20270101000000', '2.0', '6.1', '1.9');"
    "PRAGMA user_version = 1;";

// Writes a member row in the first schema's columns with a fresh salted digest; it returns false
// if hashing, preparing, any bind or the single step fails, and the step must report Done.
bool AddFirstSchemaMember(obk::SqliteDatabase& db, const char* userId, const char* name, const char* password)
{
    const std::optional<obk::PasswordHasher::Digest> digest = obk::PasswordHasher::Make(password);
    std::optional<obk::SqliteStatement> insert = db.Prepare(
        "INSERT INTO members (user_id, display_name, salt, iterations, password_hash) VALUES (?1, ?2, ?3, ?4, ?5)");
    return digest && insert && insert->BindText(1, userId) && insert->BindText(2, name) &&
           insert->BindBlob(3, digest->salt) && insert->BindInteger(4, digest->iterations) &&
           insert->BindBlob(5, digest->key) && insert->Next() == obk::SqliteStatement::Step::Done;
}

TEST(ObkServiceStore, UpgradeKeepsMembersAndReportsAndAddsTheDemoMembersDetails)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Path() + "/store.sqlite3";
    {
        obk::SqliteDatabase db;
        ASSERT_TRUE(db.Open(path));
        ASSERT_TRUE(db.Execute(kFirstSchema)) << db.ErrorMessage();
        ASSERT_TRUE(AddFirstSchemaMember(db, "demo", "옛데모", "changed-password"));
        ASSERT_TRUE(AddFirstSchemaMember(db, "veteran", "오랜청취자", "veteran1234"));
    }
    obk::Store store;
    // Opening the store upgrades the first-schema file in place.
    ASSERT_TRUE(store.Open(path)) << store.Error();

    // demo keeps the name and password from the old store and gains the demo member's kiwi count
    // and programme list.
    const std::optional<obk::Store::Member> demo = store.Authenticate("demo", "changed-password");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->displayName, "옛데모");
    EXPECT_EQ(demo->kiwis, 12);
    EXPECT_EQ(store.MyProgrammes("demo"), (std::vector<std::string>{"LK102", "PS207", "LK110"}));
    const std::optional<obk::Store::Member> veteran = store.Authenticate("veteran", "veteran1234");
    ASSERT_TRUE(veteran);
    // A member not on the demo list gets an active standing, agreement to the terms, no kiwis and
    // no programmes.
    EXPECT_EQ(veteran->standing, obk::MemberStanding::Active);
    EXPECT_TRUE(veteran->agreedToTerms);
    EXPECT_EQ(veteran->kiwis, 0);
    EXPECT_EQ(store.MyProgrammes("veteran"), std::vector<std::string>());
    // Every demo member exists after the upgrade with the standing and agreement from the demo
    // list.
    for (const obk::DemoMembers::Member& member : obk::DemoMembers::All()) {
        const std::optional<obk::Store::Member> found = store.FindMember(member.userId);
        ASSERT_TRUE(found) << member.userId;
        EXPECT_EQ(found->standing, member.standing) << member.userId;
        EXPECT_EQ(found->agreedToTerms, member.agreedToTerms) << member.userId;
    }
    // blocked now exists, yet demo's changed password does not authenticate it.
    EXPECT_FALSE(store.Authenticate("blocked", "changed-password"));
    const std::optional<std::vector<obk::Store::VersionReport>> reports = store.VersionReports();
    ASSERT_TRUE(reports);
    // The single report of the old store survives the upgrade.
    ASSERT_EQ(reports->size(), 1U);
    EXPECT_EQ(reports->front().prever, "1.9");
}

}  // namespace

namespace {

TEST(ObkServiceStore, AddsAListenerWhoCanLogInOnceAndOnlyOnce)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    obk::Store store;
    ASSERT_TRUE(store.Open(dir.Path() + "/store.sqlite3")) << store.Error();
    // The password with a space and an ampersand is stored as given and authenticates as given.
    ASSERT_TRUE(store.AddListener("kim", "김민수", "pass word&1")) << store.Error();
    const std::optional<obk::Store::Member> kim = store.Authenticate("kim", "pass word&1");
    ASSERT_TRUE(kim);
    EXPECT_EQ(kim->displayName, "김민수");
    EXPECT_EQ(kim->standing, obk::MemberStanding::Active);
    EXPECT_TRUE(kim->agreedToTerms);
    EXPECT_FALSE(store.Authenticate("kim", "wrong"));
    // A taken id, whether added here or a demo member, is refused, and the refusal leaves the
    // existing member's password working.
    EXPECT_FALSE(store.AddListener("kim", "other", "x")) << "an id is taken once";
    EXPECT_FALSE(store.AddListener("demo", "other", "x"));
    EXPECT_TRUE(store.Authenticate("demo", "demo1234")) << "the refused addition changed nothing";
}

TEST(CommandLineListener, AddsAListenerWithoutServing)
{
    std::string error;
    // Parsing --add-listener fills the listener fields of the config; an empty listener id is
    // refused.
    const std::optional<obk::ServiceConfig> config =
        obk::CommandLine::Parse({"--data", "/srv/obk", "--add-listener", "kim", "--name", "김민수"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->addListener, "kim");
    EXPECT_EQ(config->listenerName, "김민수");
    EXPECT_FALSE(obk::CommandLine::Parse({"--data", "/srv/obk", "--add-listener", ""}, error));
}

}  // namespace
