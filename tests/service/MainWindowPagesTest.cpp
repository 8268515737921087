/*
 * Starts the service on free ports with its clock pinned, reads the descriptor the client reads at
 * startup into a key-to-address map, then fetches the pages and lists found there and checks their
 * shape. Page and TextLines record a failure when the status or content type is wrong, but still
 * return the body so later checks run. FieldLines splits CP949 text answers into rows with a fixed
 * field count. The tests check titles, escaping of a search word, schedules against the pinned
 * clock, where links lead, advertisement grounds against their stylesheet, a stalled page, notice
 * order per channel, and CivilStamp arithmetic.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "service/Service.h"
#include "service/server/CivilStamp.h"
#include "service/server/UrlCoding.h"
#include "tests/support/AnswerLines.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using obk::test::AnswerLines;
using obk::test::TempDir;

// The service's clock for these tests as a fourteen-digit stamp, and its date and time halves.
// Digit strings of equal length order the same way as the times they write, so the tests compare
// stamps as plain strings.
constexpr const char* kPinnedNow = "20270315093000";
constexpr const char* kToday = "20270315";
constexpr const char* kTimeOfDay = "093000";

// True only when the text has exactly count characters and every one is an ASCII digit.
bool IsDigits(const std::string& text, std::size_t count)
{
    return text.size() == count && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string TitleOf(const std::string& html)
{
    // Uses the first opening tag and the first closing tag, so a page with several titles yields
    // only the first.
    const std::size_t open = html.find("<title>");
    const std::size_t close = html.find("</title>");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return "";
    }
    // 7 is the length of "<title>", so the copy starts right after the tag and stops before the
    // closing one.
    return html.substr(open + 7, close - open - 7);
}

class MainWindowPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the temporary directory could not be made; the service would then
        // write its data relative to the working directory.
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        // Port 0 lets the service choose free ports; the chosen HTTP port is read back through
        // HttpPort.
        config.httpPort = 0;
        config.httpsPort = 0;
        // Every schedule test measures "now" against this pinned value rather than the machine's
        // clock.
        config.serverTime = kPinnedNow;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_base = "http://127.0.0.1:" + std::to_string(m_service.HttpPort());
        for (const std::string& line : TextLines(m_base + "/tonlet/descriptor.txt")) {
            // A line without '=' stops SetUp, and the test body does not run.
            const std::size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos) << line;
            // The first seven characters of each line are dropped, so the key is what lies between
            // them and the '='. Values are converted from CP949 to UTF-8 so they can be compared
            // with the UTF-8 literals in the tests.
            m_descriptor[line.substr(7, equals - 7)] = util::Cp949::ToUtf8Lossy(line.substr(equals + 1));
        }
    }

    // The address the descriptor gives for the key; the client asks exactly there.
    std::string Address(const std::string& key) const
    {
        // An unknown key yields an empty address, which then fails the base-prefix check in Get.
        const auto found = m_descriptor.find(key);
        return found == m_descriptor.end() ? std::string() : found->second;
    }

    httplib::Result Get(const std::string& address) const
    {
        // Each address must lie under this service's base; only the path after the base is
        // requested.
        EXPECT_EQ(address.rfind(m_base + "/", 0), 0U) << address;
        httplib::Client client("127.0.0.1", m_service.HttpPort());
        client.set_connection_timeout(10);
        client.set_read_timeout(30);
        // std::min keeps substr from throwing on an address shorter than the base. That case has
        // already failed the check above, and it requests an empty path.
        return client.Get(address.substr(std::min(address.size(), m_base.size())).c_str());
    }

    // The HTML page at the address; empty after a failed check.
    std::string Page(const std::string& address) const
    {
        const httplib::Result answer = Get(address);
        // With no answer the page is empty, so TitleOf returns an empty title and the caller's
        // title checks fail as well.
        if (!answer) {
            ADD_FAILURE() << "no answer from " << address;
            return "";
        }
        EXPECT_EQ(answer->status, 200) << address;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8") << address;
        EXPECT_NE(answer->body.find("<meta charset=\"utf-8\">"), std::string::npos) << address;
        return answer->body;
    }

    // The CP949 lines of a text answer.
    std::vector<std::string> TextLines(const std::string& address) const
    {
        const httplib::Result answer = Get(address);
        if (!answer) {
            ADD_FAILURE() << "no answer from " << address;
            return {};
        }
        EXPECT_EQ(answer->status, 200) << address;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=cp949") << address;
        // Split yields nothing for a body it cannot split into lines; the caller then gets an
        // empty list after a recorded failure.
        const std::optional<std::vector<std::string>> lines = AnswerLines::Split(answer->body);
        EXPECT_TRUE(lines) << address;
        return lines.value_or(std::vector<std::string>());
    }

    // The fields of every line, each line checked to have the count.
    std::vector<std::vector<std::string>> FieldLines(const std::string& address, std::size_t count) const
    {
        std::vector<std::vector<std::string>> lines;
        for (const std::string& line : TextLines(address)) {
            // A line whose fields cannot be read counts as having no fields, so it fails the count
            // check and is left out. Callers can therefore index entry[0] to entry[count - 1]
            // without checking bounds.
            std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>());
            EXPECT_EQ(fields.size(), count) << line;
            if (fields.size() == count) {
                lines.push_back(std::move(fields));
            }
        }
        // A list with no usable rows is a failure, so loops over the result cannot pass by being
        // empty.
        EXPECT_FALSE(lines.empty()) << address;
        return lines;
    }

    // A link is one of the client's own commands or a page this service serves.
    void ExpectLinkServed(const std::string& link) const
    {
        if (link.rfind("app://", 0) != 0) {
            EXPECT_FALSE(TitleOf(Page(link)).empty()) << link;
        }
    }

    // Declared before m_service. Members are destroyed in reverse order, so the service stops
    // before the directory holding its data is removed.
    TempDir m_dir;
    obk::ObkService m_service;
    std::string m_base;
    // Descriptor keys mapped to UTF-8 addresses, filled once in SetUp.
    std::map<std::string, std::string> m_descriptor;
};

TEST_F(MainWindowPagesTest, PagesTheClientOpensAnswerHtmlWithTheirTitles)
{
    struct Case {
        const char* key;
        const char* title;
    };
    const Case cases[] = {
        {"textad1", "광고"},
        {"textad2", "새소식"},
        {"velomiratoday", "코뿔소 투데이"},
        {"search.keyurl", "음악검색"},
        {"linkboxurl", "바로가기"},
        {"aboutprogramurl", "편성표"},
        {"mainhomeurl", "홈페이지"},
        {"channelurl.1", "라크FM 101.3"},
        {"channelurl.2", "펄스FM 105.9"},
        {"viewradiourl", "보이는 라디오"},
        {"viewtvurl", "OBK TV"},
        {"testpopadurl", "돌발광고"},
        {"tabmenupageurl", "OBK"},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.key);
        // Each page's title must hold both its own text and the service name; a missing page
        // yields an empty title and fails both checks.
        const std::string title = TitleOf(Page(Address(page.key)));
        EXPECT_NE(title.find(page.title), std::string::npos) << title;
        EXPECT_NE(title.find("OBK"), std::string::npos) << title;
    }
}

TEST_F(MainWindowPagesTest, SearchResultShowsTheCp949WordItWasGivenEscaped)
{
    // The word mixes markup with Hangul, so one page checks both CP949 decoding and HTML escaping.
    const std::string word = "<script>벚꽃 엔딩";
    const std::string address = Address("search.url");
    // The descriptor's search address must end with "?keyword=", which is 9 characters long, so
    // the encoded word can be appended as its value.
    ASSERT_EQ(address.substr(address.size() - 9), "?keyword=");
    // The word goes out as the client sends it: converted to CP949, then URL-encoded.
    const std::string page = Page(address + obk::UrlCoding::Encode(util::Cp949::FromUtf8(word).value()));
    // The raw tag must not appear anywhere, and the escaped, decoded word must appear in both the
    // body and the title.
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;벚꽃 엔딩"), std::string::npos) << page;
    EXPECT_NE(TitleOf(page).find("&lt;script&gt;벚꽃 엔딩"), std::string::npos) << TitleOf(page);
}

TEST_F(MainWindowPagesTest, BalloonsAndTimedAdsAreFiveFieldDailyEntriesOneDueSoon)
{
    struct Case {
        const char* key;
        const char* firstDue;
    };
    const Case cases[] = {
        {"balloonurl", "20270315093045"},
        {"adurl", "20270315093200"},
    };
    for (const Case& list : cases) {
        SCOPED_TRACE(list.key);
        std::vector<std::string> due;
        for (const std::vector<std::string>& entry : FieldLines(Address(list.key), 5)) {
            // Fields 0 and 1 are the first and last dates (eight digits) and field 2 is the daily
            // time (six digits). Fields 3 and 4 are the text and its link.
            EXPECT_TRUE(IsDigits(entry[0], 8) && IsDigits(entry[1], 8) && IsDigits(entry[2], 6)) << entry[0];
            EXPECT_LE(entry[0], entry[1]);
            EXPECT_FALSE(entry[3].empty());
            ExpectLinkServed(entry[4]);
            // The first occurrence is the start date joined to the daily time, giving a
            // fourteen-digit stamp that is comparable with kPinnedNow.
            due.push_back(entry[0] + entry[2]);
        }
        ASSERT_FALSE(due.empty());
        // Every first occurrence lies ahead, so the earliest of them is the next one due.
        EXPECT_GE(*std::min_element(due.begin(), due.end()), std::string(kPinnedNow));
        // Pins which entry comes next: 45 seconds after the pinned clock for balloons, and two and
        // a half minutes after it for timed ads.
        EXPECT_EQ(*std::min_element(due.begin(), due.end()), list.firstDue);
    }
}

TEST_F(MainWindowPagesTest, BalloonsCarryEachKindOfLinkTheClientActsOnAndTheirTabIsOneOfTheMenu)
{
    std::set<std::string> menuLinks;
    for (const std::string& line : TextLines(Address("tabmenuurl"))) {
        // A line whose fields cannot be read becomes three empty fields, so at(2) stays in range
        // and adds at most an empty link.
        const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>(3));
        menuLinks.insert(fields.at(2));
    }
    std::set<std::string> kinds;
    for (const std::vector<std::string>& entry : FieldLines(Address("balloonurl"), 5)) {
        const std::string& link = entry[4];
        // Each link is sorted by scheme prefix; the set ends up holding each kind that appears at
        // least once.
        for (const char* kind : {"http://", "app://newmsg/", "app://tab/", "app://channel/"}) {
            if (link.rfind(kind, 0) == 0) {
                kinds.insert(kind);
            }
        }
        // A balloon that opens a tab must use exactly the link of one menu item, so clicking the
        // balloon and clicking the menu do the same thing.
        if (link.rfind("app://tab/", 0) == 0) {
            EXPECT_EQ(menuLinks.count(link), 1U) << link;
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"http://", "app://newmsg/", "app://tab/", "app://channel/"}));
}

TEST_F(MainWindowPagesTest, KeywordScheduleAndLoginAndLogoutAdsAreSixFieldEntriesRunningNow)
{
    for (const char* key : {"search.keyschedule", "loginadurl", "logoutadurl"}) {
        SCOPED_TRACE(key);
        bool running = false;
        for (const std::vector<std::string>& entry : FieldLines(Address(key), 6)) {
            // Six fields: start date, start time, end date, end time, text and link.
            EXPECT_TRUE(IsDigits(entry[0], 8) && IsDigits(entry[1], 6) && IsDigits(entry[2], 8) &&
                        IsDigits(entry[3], 6))
                << entry[0];
            EXPECT_FALSE(entry[4].empty());
            ExpectLinkServed(entry[5]);
            // The window is half-open: an entry that starts exactly at the pinned clock counts as
            // running, and one that ends exactly then does not.
            running = running || (entry[0] + entry[1] <= kPinnedNow && kPinnedNow < entry[2] + entry[3]);
        }
        EXPECT_TRUE(running);
    }
    // A keyword is current while its occurrence today runs: the day's part between its two times.
    const std::vector<std::vector<std::string>> keywords = FieldLines(Address("search.keyschedule"), 6);
    // Only the time-of-day parts are compared here. For example, an entry starting today at 090000
    // with an end time of 100000 is current at 093000, whatever its end date.
    EXPECT_TRUE(std::any_of(keywords.begin(), keywords.end(), [](const std::vector<std::string>& entry) {
        return entry[0] == kToday && entry[1] <= kTimeOfDay && kTimeOfDay < entry[3];
    }));
}

// The advertisement windows' pages, as the lists and the descriptor name them: each a picture on a ground of its
// own under the advertisements' stylesheet.
TEST_F(MainWindowPagesTest, AdvertisementPagesShowAPictureOnAGroundOfTheirOwn)
{
    // A set, so an address named by more than one list is checked once.
    std::set<std::string> addresses{Address("testpopadurl")};
    // Each list paired with its field count; in every case the link is the last field, which is
    // why entry.back() is used.
    for (const auto& [key, count] : {std::pair<const char*, std::size_t>{"adurl", 5}, {"loginadurl", 6},
                                     {"logoutadurl", 6}}) {
        for (const std::vector<std::string>& entry : FieldLines(Address(key), count)) {
            addresses.insert(entry.back());
        }
    }
    std::set<std::string> grounds;
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const std::string page = Page(address);
        EXPECT_NE(TitleOf(page).find("OBK"), std::string::npos) << TitleOf(page);
        EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"/ad/ad.css\">"), std::string::npos);
        EXPECT_NE(page.find("<svg "), std::string::npos);
        const std::string ground = "<div class=\"ad ";
        // The ground is the class name that follows "ad " inside the first ad div. For example,
        // class="ad dusk" gives "dusk".
        const std::size_t at = page.find(ground);
        ASSERT_NE(at, std::string::npos);
        grounds.insert(page.substr(at + ground.size(), page.find('"', at + ground.size()) - at - ground.size()));
    }
    // Exactly four distinct pages, and with the next check each has a different ground.
    EXPECT_EQ(addresses.size(), 4U);
    EXPECT_EQ(grounds.size(), addresses.size());

    const httplib::Result stylesheet = Get(m_base + "/ad/ad.css");
    ASSERT_TRUE(stylesheet);
    EXPECT_EQ(stylesheet->status, 200);
    EXPECT_EQ(stylesheet->get_header_value("Content-Type"), "text/css; charset=utf-8");
    for (const std::string& ground : grounds) {
        // The stylesheet must give every ground a background rule written with no space before the
        // brace.
        EXPECT_NE(stylesheet->body.find("." + ground + "{background:"), std::string::npos) << ground;
    }
}

// A page for tests of a window that waits on its page: its head comes at once, the rest only minutes later.
TEST_F(MainWindowPagesTest, StalledAdPageSendsItsHeadAndHoldsItsEnd)
{
    // No read timeout is set, so the request ends only when the receiver stops it.
    httplib::Client client("127.0.0.1", m_service.HttpPort());
    std::string received;
    const httplib::Result answer = client.Get("/ad/stalled.html", [&received](const char* data, std::size_t length) {
        received.append(data, length);
        // Returning false once the closing title tag has arrived makes httplib cancel the
        // transfer, so the Result is empty even though the head was received.
        return received.find("</title>") == std::string::npos;
    });
    EXPECT_FALSE(answer) << "the receiver stopped it once the head was there";
    EXPECT_NE(TitleOf(received).find("OBK"), std::string::npos) << received;
    // The end of the page never arrived before the cancel.
    EXPECT_EQ(received.find("</html>"), std::string::npos) << received;
}

TEST_F(MainWindowPagesTest, TabMenuScheduleOpensATabOfTheMenuNow)
{
    std::map<std::string, std::string> tabLinks;
    for (const std::string& line : TextLines(Address("tabmenuurl"))) {
        const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>(3));
        // Menu item name (field 1) mapped to its link (field 2). Lines that cannot be read add an
        // empty name with an empty link.
        tabLinks[fields.at(1)] = fields.at(2);
    }
    std::optional<std::string> openedLink;
    for (const std::vector<std::string>& entry : FieldLines(Address("tabmenuscheduleurl"), 4)) {
        const std::string& start = entry[0];
        // A date ends with its day.
        const std::string end = IsDigits(entry[1], 8) ? entry[1] + "235959" : entry[1];
        // A start may be a bare date. Because it is a prefix of every stamp on that day, it
        // compares as less than all of them, so it acts as the start of the day.
        EXPECT_TRUE(IsDigits(start, 14) || IsDigits(start, 8)) << start;
        EXPECT_TRUE(IsDigits(end, 14)) << end;
        // A tab is opened the way its menu item opens it.
        EXPECT_EQ(tabLinks[entry[2]], entry[3]) << util::Cp949::ToUtf8Lossy(entry[2]);
        // The first running entry in list order is the one taken, even if later entries also run
        // now.
        if (!openedLink && start <= kPinnedNow && kPinnedNow < end) {
            openedLink = entry[3];
        }
    }
    ASSERT_TRUE(openedLink);
    EXPECT_EQ(openedLink->rfind("app://tab/", 0), 0U) << *openedLink;
}

TEST_F(MainWindowPagesTest, NoticesFollowTheChannelAndEndWithTheGeneralOnes)
{
    const std::string address = Address("noticeurl");
    std::map<std::string, std::vector<std::string>> notices;
    for (const char* channel : {"L", "P", "T", ""}) {
        SCOPED_TRACE(channel);
        // The empty channel sends no query, which gives the general notices.
        const std::string query = *channel != '\0' ? std::string("?channel=") + channel : std::string();
        for (const std::vector<std::string>& notice : FieldLines(address + query, 2)) {
            EXPECT_GT(notice[0].size(), 5U);
            ExpectLinkServed(notice[1]);
            // Text and link are joined so whole entries can be compared between lists.
            notices[channel].push_back(notice[0] + ";" + notice[1]);
        }
    }
    const std::vector<std::string>& general = notices[""];
    for (const char* channel : {"L", "P", "T"}) {
        const std::vector<std::string>& own = notices[channel];
        // Each channel's list must be strictly longer than the general list, so it has at least
        // one notice of its own.
        ASSERT_GT(own.size(), general.size()) << channel;
        // The general notices must make up the tail of each channel's list, in the same order.
        EXPECT_TRUE(std::equal(general.begin(), general.end(), own.end() - general.size())) << channel;
    }
    EXPECT_NE(notices["L"], notices["P"]);
}

TEST(CivilStamp, CountsAcrossDaysMonthsAndYears)
{
    const obk::CivilStamp newYearsEve = obk::CivilStamp::FromStamp("20271231235930");
    // One minute added to the year's last minute carries through seconds, day, month and year.
    EXPECT_EQ(newYearsEve.Plus(1min).Stamp(), "20280101000030");
    EXPECT_EQ(newYearsEve.Plus(-24h).Date(), "20271230");
    EXPECT_EQ(newYearsEve.Time(), "235930");
    // Adding a day to the 28th of February gives the 29th in a leap year and the 1st of March
    // otherwise.
    EXPECT_EQ(obk::CivilStamp::FromStamp("20280228120000").Plus(24h).Date(), "20280229");
    EXPECT_EQ(obk::CivilStamp::FromStamp("20270228120000").Plus(24h).Date(), "20270301");
    // A day past the month's end is not refused but counted forward: the 31st of a 28-day month
    // becomes the 3rd of the next month.
    EXPECT_EQ(obk::CivilStamp::FromStamp("20270231080000").Stamp(), "20270303080000");
}

}  // namespace
