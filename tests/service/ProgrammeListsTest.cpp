/*
 * Tests read the service's CP949 text lists the way the client does, splitting them into bracketed
 * sections and ";" fields. They check the programme plan, the timetables, the chat room lists and
 * the word lists against each other and against the programme grid. SetUp starts a service on a
 * temporary directory with port 0 and a pinned Monday 09:30 time. TextLinesAt checks each answer's
 * status, content type, line length and CP949 encoding. Several tests first read the plan to
 * collect programme ids or room keys, then check another list against them. One test calls
 * ProgrammeGrid::Week directly, without the service.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "service/Service.h"
#include "service/pages/programme/ProgrammeGrid.h"
#include "tests/support/AnswerLines.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/TempDir.h"

namespace {

using obk::test::AnswerLines;
using obk::test::DescriptorClient;
using obk::test::TempDir;

// A Monday morning.
constexpr const char* kPinnedNow = "20270315093000";
// The pinned moment cut to minutes. Plan stamps have twelve digits, so plain string comparison
// with them orders by time.
constexpr const char* kPinnedMinute = "202703150930";

// True only for exactly count ASCII digits: "0930" passes for 4, while "930" and "09:3" fail.
bool IsDigits(const std::string& text, std::size_t count)
{
    return text.size() == count && text.find_first_not_of("0123456789") == std::string::npos;
}

// The client's reading of a list: sections, and the ";" fields of the lines under each, in order.
using Sections = std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>;

// A header needs at least one character between the brackets, so "[]" is not a section. A line the
// field splitter rejects is kept whole as a single field, and a line before any header fails the
// test and is dropped.
Sections ReadSections(const std::vector<std::string>& lines)
{
    Sections sections;
    for (const std::string& line : lines) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            sections.emplace_back(line.substr(1, line.size() - 2), std::vector<std::vector<std::string>>());
        } else if (sections.empty()) {
            ADD_FAILURE() << "a line before the first section: " << line;
        } else {
            sections.back().second.push_back(AnswerLines::Fields(line).value_or(std::vector<std::string>{line}));
        }
    }
    return sections;
}

std::vector<std::string> SectionNames(const Sections& sections)
{
    std::vector<std::string> names;
    for (const auto& [name, lines] : sections) {
        names.push_back(name);
    }
    return names;
}

class ProgrammeListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        obk::ServiceConfig config;
        config.dataDir = m_dir.Path() + "/data";
        config.httpPort = 0;
        config.httpsPort = 0;
        config.serverTime = kPinnedNow;
        ASSERT_TRUE(m_service.Start(config)) << m_service.Error();
        m_client = std::make_unique<DescriptorClient>(m_service);
    }

    // The CP949 lines at the descriptor key's address, checked to be a text answer the client can read.
    std::vector<std::string> TextLines(const std::string& key) const { return TextLinesAt(m_client->Address(key)); }

    // The checks are EXPECTs so every fault in a list is reported; a missing or unreadable answer
    // still returns an empty vector.
    std::vector<std::string> TextLinesAt(const std::string& address) const
    {
        const httplib::Result answer = m_client->Get(address);
        EXPECT_TRUE(answer && answer->status == 200) << address;
        EXPECT_TRUE(answer && answer->get_header_value("Content-Type") == "text/plain; charset=cp949") << address;
        const std::optional<std::vector<std::string>> lines = DescriptorClient::Lines(answer);
        EXPECT_TRUE(lines && !lines->empty()) << address;
        for (const std::string& line : lines.value_or(std::vector<std::string>())) {
            // A line with two more bytes must stay under 1000, so a 997-byte line passes and a
            // 998-byte line fails.
            EXPECT_LT(line.size() + 2, 1000U) << line;
            // Every line must decode from CP949; the result is used only as a success test here.
            EXPECT_TRUE(util::Cp949::ToUtf8(line)) << line;
        }
        return lines.value_or(std::vector<std::string>());
    }

    TempDir m_dir;
    obk::ObkService m_service;
    std::unique_ptr<DescriptorClient> m_client;
};

TEST_F(ProgrammeListsTest, PlanHasTheFourChannelsEachWithAGaplessWeekAndAProgrammeOnAirNow)
{
    const Sections plan = ReadSections(TextLines("programurl"));
    ASSERT_EQ(SectionNames(plan), (std::vector<std::string>{"LarkFM", "PulseFM", "OBKTV", "ZIZArede"}));
    const std::string http = "http://127.0.0.1:" + std::to_string(m_service.HttpPort()) + "/";
    std::map<std::string, std::string> onAir;
    bool anyVisibleRadio = false;
    for (const auto& [channel, programmes] : plan) {
        SCOPED_TRACE(channel);
        ASSERT_FALSE(programmes.empty());
        for (std::size_t i = 0; i < programmes.size(); ++i) {
            const std::vector<std::string>& fields = programmes[i];
            // Eight fixed fields plus up to four page links, so 8 to 12 in all.
            ASSERT_GE(fields.size(), 8U);
            ASSERT_LE(fields.size(), 12U);
            for (const std::string& field : fields) {
                EXPECT_FALSE(field.empty());
            }
            // Field 0 is the chat room key, built as "MT" followed by the programme id in field 3.
            EXPECT_EQ(fields[0], "MT" + fields[3]);
            EXPECT_TRUE(IsDigits(fields[5], 12) && IsDigits(fields[6], 12)) << fields[5] << " " << fields[6];
            // Both stamps have twelve digits, so string order is time order and the start must
            // come strictly first.
            EXPECT_LT(fields[5], fields[6]);
            if (i > 0) {
                // Each programme must start exactly when the one before it ends, so the week has
                // neither gaps nor overlaps.
                EXPECT_EQ(programmes[i - 1][6], fields[5]) << "a gap or an overlap before " << fields[3];
            }
            // The board link must begin with the local base and carry field 2 as vMenuId.
            EXPECT_EQ(fields[7].rfind(http + "board/list.html?vMenuId=" + fields[2], 0), 0U);
            EXPECT_TRUE(fields[8] == "on" || fields[8] == "off") << fields[8];
            anyVisibleRadio = anyVisibleRadio || fields[8] == "on";
            for (std::size_t page = 9; page < fields.size(); ++page) {
                EXPECT_EQ(fields[page].rfind(http, 0), 0U);
                // Each extra page link must be local and name this programme's id.
                EXPECT_NE(fields[page].find("?progid=" + fields[3]), std::string::npos);
            }
            // The interval is half-open, and a second on-air programme on one channel fails the
            // count check.
            if (fields[5] <= kPinnedMinute && kPinnedMinute < fields[6]) {
                EXPECT_EQ(onAir.count(channel), 0U);
                onAir[channel] = util::Cp949::ToUtf8Lossy(fields[1]);
            }
        }
        // A week ahead, and the day before for the programme that began last night.
        EXPECT_LE(programmes.front()[5], "202703140500");
        EXPECT_GE(programmes.back()[6], "202703220500");
    }
    EXPECT_TRUE(anyVisibleRadio);
    EXPECT_EQ(onAir["LarkFM"], "아름다운 아침");
    EXPECT_EQ(onAir["PulseFM"], "음악 캠프");
    // All four channels have something on air at the pinned moment, not only the two radio
    // channels named above.
    EXPECT_EQ(onAir.size(), 4U);
}

TEST(ProgrammeGrid, SomeProgrammeIsOnAirAtAnyTimeAndTheWeekendHasItsOwnGrid)
{
    struct Case {
        const char* now;
        const char* lark;
        const char* pulse;
    };
    // The 04:59:59 and 05:00:00 cases sit on either side of one change of programme. The others
    // cover the weekend grid, the last second of a year and a leap day.
    const Case cases[] = {
        {"20270315093000", "아름다운 아침", "음악 캠프"},
        {"20270315050000", "새벽 클래식", "펄스 뉴스"},
        {"20270315045959", "다시 듣는 라크", "새벽 감성 플레이리스트"},
        // Saturday just after midnight is still Friday's late night.
        {"20270320001500", "별밤 공개방송", "심야 펄스"},
        {"20270320073000", "주말 아침 라크", "출근길 펄스"},
        {"20270321153000", "영화 음악 산책", "펄스 팝스"},
        {"20271231235930", "별밤 공개방송", "심야 펄스"},
        {"20280229123000", "정오의 가요", "점심엔 펄스"},
    };
    for (const Case& moment : cases) {
        SCOPED_TRACE(moment.now);
        const std::string now = moment.now;
        for (const auto& [channel, title] : {std::pair{"LarkFM", moment.lark}, std::pair{"PulseFM", moment.pulse}}) {
            std::vector<std::string> onAir;
            for (const obk::ProgrammeGrid::Airing& airing : obk::ProgrammeGrid::Week(channel, now)) {
                // The end is excluded, so a programme ending at 05:00 is no longer on air at
                // 05:00:00; exactly one airing per channel must match.
                if (airing.start.Stamp() <= now && now < airing.end.Stamp()) {
                    onAir.push_back(airing.slot->title);
                }
            }
            EXPECT_EQ(onAir, std::vector<std::string>{title}) << channel;
        }
    }
}

TEST_F(ProgrammeListsTest, TablesHaveTheirThreeSectionsOfTheGridsProgrammes)
{
    std::map<std::string, std::set<std::string>> planIds;
    for (const auto& [channel, programmes] : ReadSections(TextLines("programurl"))) {
        for (const std::vector<std::string>& fields : programmes) {
            planIds[channel].insert(fields[3]);
        }
    }
    const Sections tables = ReadSections(TextLines("pgmtableurl"));
    ASSERT_EQ(SectionNames(tables), (std::vector<std::string>{"LarkFM-WeekDay", "LarkFM-WeekEnd", "PulseFM"}));
    for (const auto& [section, rows] : tables) {
        SCOPED_TRACE(section);
        // The part before '-' names the plan channel: "LarkFM-WeekDay" gives "LarkFM". "PulseFM"
        // has no '-', so find gives npos and substr keeps the whole name.
        const std::set<std::string>& ids = planIds[section.substr(0, section.find('-'))];
        std::size_t separators = 0;
        for (const std::vector<std::string>& row : rows) {
            ASSERT_EQ(row.size(), 3U);
            EXPECT_FALSE(row[1].empty() || row[2].empty());
            // A "----" row is a separator with non-empty other fields; each section has exactly
            // one.
            if (row[0] == "----") {
                ++separators;
                continue;
            }
            // Every other row starts with a four-digit time and names a programme id that occurs
            // in that channel's plan.
            EXPECT_TRUE(IsDigits(row[0], 4)) << row[0];
            EXPECT_EQ(ids.count(row[1]), 1U) << row[1];
        }
        EXPECT_EQ(separators, 1U);
        EXPECT_GT(rows.size(), 8U);
    }
    // The weekday and weekend LarkFM tables must differ.
    EXPECT_NE(tables[0].second, tables[1].second);
}

TEST_F(ProgrammeListsTest, ChatListsNameARoomForEveryRadioProgramme)
{
    std::map<std::string, std::set<std::string>> planRooms;
    for (const auto& [channel, programmes] : ReadSections(TextLines("programurl"))) {
        for (const std::vector<std::string>& fields : programmes) {
            // Room keys are collected from field 0 of the plan, the "MT" form of each programme
            // id.
            planRooms[channel].insert(fields[0]);
        }
    }
    const Sections rooms = ReadSections(TextLines("mtalk.channelurl"));
    ASSERT_EQ(SectionNames(rooms), (std::vector<std::string>{"LarkFM", "PulseFM"}));
    std::set<std::string> roomKeys;
    std::map<std::string, std::string> wordLists;  // by room key
    for (const auto& [channel, lines] : rooms) {
        SCOPED_TRACE(channel);
        ASSERT_FALSE(lines.empty());
        // The first line of each section is a single "count=N" field, where N is the number of
        // room lines after it.
        ASSERT_EQ(lines.front().size(), 1U);
        EXPECT_EQ(lines.front()[0], "count=" + std::to_string(lines.size() - 1));
        std::set<std::string> keys;
        for (auto room = lines.begin() + 1; room != lines.end(); ++room) {
            // Room fields: the key, a non-empty name, a word list address, which may be empty, the
            // host, and the first room port.
            ASSERT_EQ(room->size(), 5U);
            EXPECT_FALSE((*room)[1].empty());
            wordLists[(*room)[0]] = (*room)[2];
            EXPECT_EQ((*room)[3], "127.0.0.1");
            EXPECT_EQ((*room)[4], std::to_string(m_service.RoomPorts().at(0)));
            keys.insert((*room)[0]);
        }
        // The channel's room keys must match its plan keys exactly: every programme has a room and
        // no room lacks a programme.
        EXPECT_EQ(keys, planRooms[channel]);
        roomKeys.insert(keys.begin(), keys.end());
    }

    for (const std::string& line : TextLines("mtalk.adminlisturl")) {
        const std::vector<std::string> fields = AnswerLines::Fields(line).value_or(std::vector<std::string>());
        ASSERT_GE(fields.size(), 4U) << line;
        EXPECT_EQ(roomKeys.count(fields[0]), 1U) << line;
        // Field 2 counts the fields after the first three: "2" requires five fields in all.
        EXPECT_EQ(fields.size(), 3 + std::stoul(fields[2])) << line;
    }

    const std::vector<std::string> words = TextLines("mymsg.blackwordlisturl");
    EXPECT_GE(words.size(), 5U);
    // General words hold no ";" and no trailing space.
    for (const std::string& word : words) {
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(word.find(';'), std::string::npos);
        EXPECT_NE(word.back(), ' ');
    }

    // Most rooms name the general list; a few their own, the general words and some of the room's own in Korean
    // and in English; at least one none, so the client's fallback to its general list is used.
    const std::string general = m_client->Address("mymsg.blackwordlisturl");
    const std::string http = "http://127.0.0.1:" + std::to_string(m_service.HttpPort());
    std::size_t generalRooms = 0;
    std::size_t ownLists = 0;
    std::size_t withoutList = 0;
    // Each room falls into one of three kinds: no list, the general list, or its own list.
    for (const auto& [key, address] : wordLists) {
        SCOPED_TRACE(key);
        if (address.empty()) {
            ++withoutList;
            continue;
        }
        if (address == general) {
            ++generalRooms;
            continue;
        }
        ++ownLists;
        // An own list lives under the local base at a path built from the room key.
        EXPECT_EQ(address, http + "/tonlet/blackwords/" + key + ".txt");
        const std::vector<std::string> roomWords = TextLinesAt(address);
        ASSERT_GT(roomWords.size(), words.size());
        // An own list begins with the general words in the same order, then adds the room's own
        // words.
        EXPECT_TRUE(std::equal(words.begin(), words.end(), roomWords.begin()));
        const std::vector<std::string> own(roomWords.begin() + static_cast<std::ptrdiff_t>(words.size()),
                                           roomWords.end());
        const auto isAscii = [](const std::string& word) {
            return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        };
        // Among the added words, at least one is pure ASCII and at least one is not.
        EXPECT_TRUE(std::any_of(own.begin(), own.end(), isAscii));
        EXPECT_FALSE(std::all_of(own.begin(), own.end(), isAscii));
    }
    EXPECT_GT(generalRooms, ownLists);
    EXPECT_GE(ownLists, 2U);
    EXPECT_GE(withoutList, 1U);
}

TEST_F(ProgrammeListsTest, MemberPagesAreKoreanAndTheTermsOfferBothAnswers)
{
    const struct {
        const char* key;
        const char* heading;
    } pages[] = {
        {"registerurl", "<h1>회원 가입</h1>"},
        {"findaccurl", "<h1>아이디/암호 찾기</h1>"},
        {"infourl", "<h1>회원 정보</h1>"},
        {"agreementurl", "<h1>코뿔소 이용 약관</h1>"},
    };
    // Each member page is served as UTF-8 HTML, under the site title and with its Korean heading.
    for (const auto& page : pages) {
        SCOPED_TRACE(page.key);
        const httplib::Result answer = m_client->Get(m_client->Address(page.key));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(answer->body.find("<title>OBK"), std::string::npos);
        EXPECT_NE(answer->body.find(page.heading), std::string::npos);
    }
    const httplib::Result terms = m_client->Get(m_client->Address("agreementurl"));
    ASSERT_TRUE(terms);
    // The terms page offers both links, to agree and to close.
    EXPECT_NE(terms->body.find("href=\"app://agreement/yes\""), std::string::npos);
    EXPECT_NE(terms->body.find("href=\"app://close/\""), std::string::npos);
    const httplib::Result join = m_client->Get(m_client->Address("registerurl"));
    ASSERT_TRUE(join);
    // The join page lists each demo member's id but none of their passwords.
    for (const obk::DemoMembers::Member& member : obk::DemoMembers::All()) {
        EXPECT_NE(join->body.find(std::string("<td>") + member.userId + "</td>"), std::string::npos);
        EXPECT_EQ(join->body.find(member.password), std::string::npos);
    }
}

}  // namespace
