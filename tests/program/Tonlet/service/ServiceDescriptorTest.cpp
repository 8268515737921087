/*
 * Checks how ServiceDescriptor reads a page of tonlet.key=value lines into three places: its key
 * table, its main and sub server lists, and the default skin setting. It also checks how
 * AppendSessionQuery adds the listener's session only for service hosts. Pages are served through
 * the fake HTTP client and read by Fetch. Single-line rules are checked by passing a line through
 * StripTags and then ParseDescriptorLine on a fresh descriptor. The tests expect skin1 as the skin
 * already set by AppFixture.
 */
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

// Every key the service descriptor may set.
const char* const kAllKeys[] = {
    "version", "upgradeurl", "exefilesize", "wav.update", "wav.upgradeurl", "wav.filesize", "skin.update",
    "adskin.update", "tabskin.update", "dll.update", "skininfourl", "adskininfourl", "tabinfourl", "tabmenuurl",
    "dllinfourl", "verreporturl", "defaultskinid", "quickdock", "loginurl", "logouturl", "registerurl", "findaccurl",
    "infourl", "otploginurl", "otplogouturl", "logintype", "agreementurl", "regrealnameurl", "channel.1", "channel.2",
    "channelurl.1", "channelurl.2", "mmskeyurl", "useabacast", "autoplaydelay", "viewradiourl", "viewtvurl",
    "ClosingViewRadioUrl", "titleurl", "programurl", "pgmtableurl", "servertimeurl", "aboutprogramurl", "mainhomeurl",
    "logchannelurl", "logloginurl", "loglogouturl", "logviewradiourl", "logcloseviewradiourl", "usebbbroad",
    "logbbbroadurl", "velomiratoday", "search.keyword", "search.keyurl", "search.keyschedule", "search.url",
    "linkboxurl", "tabmenuscheduleurl", "tabmenupageurl", "balloonurl", "noticeurl", "marqueedefault", "djmsg.url",
    "djmsg.default", "djmsg.scrollcnt", "blockwritemilli", "adurl", "testpopadurl", "loginadurl", "logoutadurl",
    "textad1", "textad2", "boardwriteurl", "boardlisturl", "voicehelpurl", "voiceformurl", "mymsg.newlisturl",
    "mymsg.recvlisturl", "mymsg.sentlisturl", "mymsg.writeurl", "mymsg.newcounturl", "mymsg.blackwordlisturl",
    "myvelo.myprogramurl", "myvelo.noticeurl", "myvelo.mypgmlisturl", "myvelo.mypgmmanagerurl", "kiwi.counturl",
    "kiwi.usedurl", "kiwi.chargedurl", "kiwi.gifturl", "kiwi.giveurl", "kiwi.mallurl", "kiwi.bonusurl",
    "mtalk.channelurl", "mtalk.noticeurl", "mtalk.adminlisturl", "mtalk.introurl", "mtalk.mancounturl",
    "logmeadowtalkurl", "friend.selurl", "friend.accepturl", "friend.addfriendurl", "onmt.frientlisturl",
    "onmt.mtinviteurl",
};

class DescriptorTest : public AppFixture {
protected:
    // A reference to the global, so every test changes the same descriptor the program reads.
    ServiceDescriptor& descriptor = g_descriptor;
};

TEST_F(DescriptorTest, EveryKeyIsReadFromThePage)
{
    // Each key gets its own value-of-<key> inside <p> tags, so a value filed under the wrong key
    // or keeping a tag fails the comparison.
    std::string page = "<html><body>\n// a comment: tonlet.version=9.9\n";
    for (const char* key : kAllKeys) {
        page += std::string("<p>tonlet.") + key + "=value-of-" + key + "</p>\n";
    }
    platform::HttpSessionOptions options;
    auto session = platform.http.CreateSession(options);
    platform.http.SetAnswer("http://127.0.0.1:1/tonlet/descriptor.txt", {200, page, "", false});
    descriptor.Fetch(session.get(), "http://127.0.0.1:1/tonlet/descriptor.txt");
    for (const char* key : kAllKeys) {
        EXPECT_EQ(descriptor.Get(key), std::string("value-of-") + key) << key;
    }
    // defaultskinid arrives as value-of-defaultskinid but does not replace the skin already
    // selected.
    EXPECT_EQ(g_settings.m_selectedSkinId, "skin1") << "a set skin is kept";
}

TEST_F(DescriptorTest, AFailedFetchKeepsEveryDefault)
{
    // A fresh descriptor holds the defaults; no answer is set for the address, so nothing can be
    // read over them.
    const ServiceDescriptor defaults;
    auto session = platform.http.CreateSession({});
    descriptor.Fetch(session.get(), "http://127.0.0.1:1/tonlet/descriptor.txt");
    for (const char* key : kAllKeys) {
        EXPECT_EQ(descriptor.Get(key), defaults.Get(key)) << key;
    }
    EXPECT_EQ(descriptor.Get("autoplaydelay"), "1000");
    EXPECT_EQ(descriptor.Get("useabacast"), "1");
    EXPECT_EQ(descriptor.Get("search.keyword"), util::Cp949::FromUtf8Lossy("음악검색하기"));
    EXPECT_TRUE(descriptor.Get("loginurl").starts_with("https://127.0.0.1:"));
    EXPECT_EQ(descriptor.Get("version"), "");
}

TEST_F(DescriptorTest, AnErrorPageChangesNothing)
{
    const ServiceDescriptor defaults;
    const std::string address = "http://127.0.0.1:1/tonlet/descriptor.txt";
    const std::string page = "<p>tonlet.loginurl=http://other.example/login</p>\n<p>tonlet.velomira.1=other:1</p>\n"
                             "<p>tonlet.defaultskinid=skin9</p>\n";
    auto session = platform.http.CreateSession({});
    // For 404 and 500 the whole page is ignored: loginurl keeps its default, velomira.1 adds no
    // main server and skin9 does not become the default skin.
    for (const int status : {404, 500}) {
        platform.http.SetAnswer(address, {status, page, "", false});
        descriptor.Fetch(session.get(), address);
        EXPECT_EQ(descriptor.Get("loginurl"), defaults.Get("loginurl")) << status;
        EXPECT_EQ(descriptor.MainServers().count, 0) << status;
        EXPECT_EQ(g_settings.DefaultSkinId(), "skin1") << status;
    }
    platform.http.SetAnswer(address, {204, page, "", false});
    descriptor.Fetch(session.get(), address);
    EXPECT_EQ(descriptor.Get("loginurl"), "http://other.example/login") << "any success is the descriptor";
}

TEST_F(DescriptorTest, LinesAreReadAsTheyShould)
{
    struct Case {
        std::string line;
        int set;
        std::string key;
        std::string value;
    };
    // set is what ParseDescriptorLine returns, the number of keys it set. Keys match regardless of
    // case after spaces around the key and '=' are trimmed, and a tab ends the value, so "a b\tc"
    // keeps "a b". Nothing or a tab right after '=' sets nothing, while spaces there set the key
    // to empty.
    const Case cases[] = {
        {"<p> tonlet.LoginURL = http://h/l </p>\n", 1, "loginurl", "http://h/l"},
        {"  tonlet.LOGINURL\t=  x\n", 1, "loginurl", "x"},
        {"//tonlet.loginurl=x\n", 0, "loginurl", ""},
        {"tonlet.titleurl=a b\tc\n", 1, "titleurl", "a b"},
        {"tonlet.titleurl=\n", 0, "titleurl", ""},
        {"tonlet.titleurl=\t\n", 0, "titleurl", ""},
        {"tonlet.titleurl=   \n", 1, "titleurl", ""},
        {"tonlet.titleurl= \tx\n", 1, "titleurl", ""},
        {"tonlet.unknownkey=1\n", 0, "unknownkey", ""},
        {"tonlet.velomiratoday=http://t/\n", 1, "velomiratoday", "http://t/"},
        {"no prefix=1\n", 0, "", ""},
    };
    for (const auto& c : cases) {
        ServiceDescriptor fresh;
        std::string line = c.line;
        // StripTags carries its inside-markup state between lines in this flag; each case starts
        // outside markup.
        bool insideMarkup = false;
        StripTags(line, insideMarkup);
        EXPECT_EQ(fresh.ParseDescriptorLine(line), c.set) << c.line;
        if (c.set == 1) {
            EXPECT_EQ(fresh.Get(c.key), c.value) << c.line;
        }
    }
    descriptor.ParseDescriptorLine("tonlet.version=2.0\n");
    descriptor.ParseDescriptorLine("tonlet.version=2.1\n");
    EXPECT_EQ(descriptor.Get("version"), "2.1") << "a later line wins";
}

TEST_F(DescriptorTest, ServerListsKeepTheFirstEntryOfEachIndex)
{
    // 80 characters, one more than the 79-character host that is still accepted below.
    const std::string longHost(80, 'h');
    const char* lines[] = {
        "tonlet.velomira.3=chat.example\n",     "tonlet.velomira.3=other:1\n",
        "tonlet.velomira.21=x:1\n",              "tonlet.velomira.0=x:1\n",
        "tonlet.subvelomira.1=sub:2300\n",       "tonlet.velomira.4=bad:port\n",
        "tonlet.velomira.5=big:70000\n",
    };
    for (const char* line : lines) {
        descriptor.ParseDescriptorLine(line);
    }
    descriptor.ParseDescriptorLine("tonlet.velomira.6=" + longHost + ":1\n");
    descriptor.ParseDescriptorLine("tonlet.velomira.7=" + longHost.substr(1) + ":1\n");

    // Index N fills entries[N-1], so velomira.3 without a port lands in entries[2] with port 22220
    // and the later velomira.3 is ignored. Indexes 0 and 21, a non-numeric port, port 70000 and
    // the 80-character host leave their slots empty. count is the number of filled slots, from
    // indexes 3 and 7 here, so 2.
    const auto& main = descriptor.MainServers();
    EXPECT_EQ(main.count, 2);
    EXPECT_EQ(main.entries[2].host, "chat.example");
    EXPECT_EQ(main.entries[2].port, 22220);
    EXPECT_TRUE(main.entries[3].host.empty());
    EXPECT_TRUE(main.entries[4].host.empty());
    EXPECT_TRUE(main.entries[5].host.empty()) << "a host too long is refused, not cut";
    EXPECT_EQ(main.entries[6].host.size(), 79u);
    EXPECT_EQ(descriptor.SubServers().count, 1);
    EXPECT_EQ(descriptor.SubServers().entries[0].host, "sub");
    EXPECT_EQ(descriptor.SubServers().entries[0].port, 2300);
}

TEST_F(DescriptorTest, DefaultSkinFillsOnlyAnEmptySetting)
{
    g_settings.m_selectedSkinId.clear();
    descriptor.ParseDescriptorLine("tonlet.defaultskinid=skin3\n");
    EXPECT_EQ(g_settings.m_selectedSkinId, "skin3");
    EXPECT_EQ(g_settings.DefaultSkinId(), "skin3");
    // The default skin is copied into the selection only while that is empty; once set, a later
    // defaultskinid leaves it alone.
    descriptor.ParseDescriptorLine("tonlet.defaultskinid=skin4\n");
    EXPECT_EQ(g_settings.m_selectedSkinId, "skin3");
}

TEST_F(DescriptorTest, SessionGoesOnlyToTheServiceHosts)
{
    // Makes board.obk.example a service host for the checks below.
    descriptor.ParseDescriptorLine("tonlet.boardlisturl=http://board.obk.example/list\n");
    g_userId = "demo user";
    g_sessionKey = "k&ey=1";

    std::string query = "x=1&";
    // The host matches regardless of case, port and path. uid, otpkey and userid are appended with
    // percent-encoding, so a space becomes %20 and the key's & and = become %26 and %3D.
    EXPECT_TRUE(AppendSessionQuery(query, "http://BOARD.obk.example:8080/write"));
    EXPECT_EQ(query, "x=1&uid=demo%20user&otpkey=k%26ey%3D1&userid=demo%20user");
    // A loopback https address counts as a service host even with another port and path.
    EXPECT_TRUE(descriptor.IsServiceAddress("https://127.0.0.1:9/anything"));

    std::string foreign = "x=1&";
    // A service address inside another host's query does not count, nor does a non-http scheme; a
    // refused call leaves the query as it was.
    EXPECT_FALSE(AppendSessionQuery(foreign, "http://evil.example/?r=http://board.obk.example/"));
    EXPECT_FALSE(AppendSessionQuery(foreign, "javascript:alert(1)"));
    EXPECT_EQ(foreign, "x=1&");
}

}  // namespace
