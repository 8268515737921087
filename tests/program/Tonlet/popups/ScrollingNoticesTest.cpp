// The notices of the scrolling text: which lines of the service's list are notices, the address per channel, the
// turn through the list, the default text, reloads and the guards against nested calls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Lib/util/Cp949.h"
#include "program/Tonlet/popups/ScrollingNotices.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

using Notice = ScrollingNotices::Notice;

// Turns a UTF-8 literal into the CP949 bytes that the service sends and that notice texts are
// compared in.
std::string Cp(const char* utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

class ScrollingNoticesTest : public ServiceQueriesFixture {
protected:
    // The current channel is set to "LarkFM", which AddressFor maps to the code "L". So the
    // List("L", ...) answers below are the ones a turn fetches.
    ScrollingNoticesTest()
    {
        g_session = session.get();
        g_currentChannel = "LarkFM";
    }

    // The list of a channel, as the service would send it (CP949).
    void List(const std::string& code, const std::string& utf8, int status = 200)
    {
        // Registers the answer under exactly the address AddressFor builds for the code. Its last
        // field is false here, while the answers that stand for no answer at all pass true.
        platform.http.SetAnswer(g_descriptor.Get("noticeurl") + "?channel=" + code, {status, Cp(utf8.c_str()), "", false});
    }
    // Takes count turns and turns each text back into UTF-8 for readable failures. A turn that
    // yields nothing is recorded as "(none)" instead of stopping the test.
    std::vector<std::string> Texts(ScrollingNotices& notices, int count)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            const std::optional<Notice> notice = notices.Next();
            texts.push_back(notice ? util::Cp949::ToUtf8Lossy(notice->text) : "(none)");
        }
        return texts;
    }
    // Counts every request the fake platform has recorded, so a test can tell whether a turn
    // fetched the list.
    int Requests() const { return static_cast<int>(platform.http.Requests().size()); }

    // The notice expected when a list holds no notices: the descriptor's default text, linked to
    // the home page address.
    Notice Default() const { return {g_descriptor.Get("marqueedefault"), g_descriptor.Get("mainhomeurl")}; }
};

TEST_F(ScrollingNoticesTest, ALineIsANoticeWhenItHasTwoFieldsAndItsTextIsLongerThanFiveBytes)
{
    struct Case {
        const char* line;
        std::optional<Notice> notice;
    };
    // The text limit is strict: "abcde" has five bytes and is dropped, while "abcdef" has six and
    // is kept. Leading and trailing spaces are trimmed, and an empty first field is skipped.
    const Case cases[] = {
        {"abc;x", std::nullopt},
        {"abcde;http://a/", std::nullopt},
        {"abcdef;http://a/", Notice{"abcdef", "http://a/"}},
        // Two Hangul syllables are four bytes, three are six.
        {"\xB0\xA1\xB3\xAA;x", std::nullopt},
        {"\xB0\xA1\xB3\xAA\xB4\xD9;x", Notice{"\xB0\xA1\xB3\xAA\xB4\xD9", "x"}},
        {"a line with one field only", std::nullopt},
        // The step after a closing ";" counts as an empty field.
        {"one field, then a semicolon;", Notice{"one field, then a semicolon", ""}},
        {"  trimmed text  ; http://a/ ;", Notice{"trimmed text", "http://a/"}},
        {"text with an empty link;;", Notice{"text with an empty link", ""}},
        {"text and link;http://a/;and more;fields", Notice{"text and link", "http://a/"}},
        {";abcdef;http://a/", Notice{"abcdef", "http://a/"}},
    };
    // Streaming the line names the failing case among the many in one loop.
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollingNotices::NoticeOf(c.line), c.notice) << c.line;
    }
}

// Channels without notices of their own get the general ones, at the plain address.
TEST_F(ScrollingNoticesTest, TheAddressNamesTheChannelByItsCode)
{
    const std::string base = g_descriptor.Get("noticeurl");
    // Without a base, the plain-address cases below would also pass against an empty result.
    ASSERT_FALSE(base.empty());
    // Three channels map to a one-letter code. An unknown channel and the empty name get the base
    // address with no query.
    const std::pair<const char*, std::string> cases[] = {
        {"LarkFM", base + "?channel=L"}, {"PulseFM", base + "?channel=P"}, {"OBKTV", base + "?channel=T"},
        {"ZIZArede", base},              {"", base},
    };
    for (const auto& [channel, address] : cases) {
        EXPECT_EQ(ScrollingNotices::AddressFor(channel), address) << channel;
    }
}

TEST_F(ScrollingNoticesTest, TheFirstTurnFetchesTheCurrentChannelsListAndCyclesThroughItsNotices)
{
    // Only two of these lines count, as the size check below shows. The comment line, the blank,
    // the five-byte "abc", the one-field line and the "//" line that has two fields are all left
    // out. The "<b>" markup is removed from the first text.
    List("L",
         "// the morning's notices\r\n"
         "\r\n"
         "<b>첫째</b> 공지입니다;http://127.0.0.1:18080/channel/larkfm.html;\r\n"
         "abc;x\r\n"
         "한 필드뿐인 줄\r\n"
         "//둘째 줄은 주석;http://127.0.0.1:18080/\r\n"
         "둘째 공지입니다;http://127.0.0.1:18080/page/today.html;\r\n");
    ScrollingNotices notices;
    // A fresh object has a reload due, so its first turn fetches.
    EXPECT_TRUE(notices.ReloadDue());
    const std::optional<Notice> first = notices.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Notice{Cp("첫째 공지입니다"), "http://127.0.0.1:18080/channel/larkfm.html"}));
    EXPECT_FALSE(notices.ReloadDue());
    ASSERT_EQ(Requests(), 1);
    EXPECT_EQ(platform.http.Requests()[0].request.url, g_descriptor.Get("noticeurl") + "?channel=L");
    EXPECT_EQ(notices.List().size(), 2u);

    // After the first notice the turn goes round the two: second, first, second, first. None of
    // these turns fetches again.
    EXPECT_EQ(Texts(notices, 4), (std::vector<std::string>{"둘째 공지입니다", "첫째 공지입니다", "둘째 공지입니다",
                                                           "첫째 공지입니다"}));
    EXPECT_EQ(Requests(), 1) << "no reload is due";
}

TEST_F(ScrollingNoticesTest, ADueReloadFetchesAgainAndStartsAtTheNewListsFirstNotice)
{
    List("L", "라크 공지 하나;http://a/1;\r\n라크 공지 둘;http://a/2;\r\n라크 공지 셋;http://a/3;\r\n");
    ScrollingNotices notices;
    // Two turns leave the position on the second of three notices.
    EXPECT_EQ(Texts(notices, 2), (std::vector<std::string>{"라크 공지 하나", "라크 공지 둘"}));

    g_currentChannel = "PulseFM";
    List("P", "펄스 공지 하나;http://p/1;\r\n펄스 공지 둘;http://p/2;\r\n");
    // Changing the channel alone does not fetch. The marked reload makes the next turn fetch for
    // code "P" and start at the new list's first notice instead of going on to a third.
    notices.MarkReloadDue();
    EXPECT_EQ(Texts(notices, 3), (std::vector<std::string>{"펄스 공지 하나", "펄스 공지 둘", "펄스 공지 하나"}));
    EXPECT_EQ(platform.http.Requests().back().request.url, g_descriptor.Get("noticeurl") + "?channel=P");

    // A reload of the same list, too, starts over.
    notices.MarkReloadDue();
    // Three requests in all: the first load and two marked reloads.
    EXPECT_EQ(Texts(notices, 1), std::vector<std::string>{"펄스 공지 하나"});
    EXPECT_EQ(Requests(), 3);
}

TEST_F(ScrollingNoticesTest, WithoutNoticesTheDefaultTextWithTheHomePageComesAgainAndAgain)
{
    // Both fields must be set, so comparing a turn with Default cannot pass on an empty notice.
    ASSERT_FALSE(Default().text.empty());
    ASSERT_FALSE(Default().link.empty());
    struct Case {
        const char* what;
        std::function<void()> answer;
    };
    // Four ways to end up with no notice: fillers only, an empty body, an error status and no
    // answer at all.
    const Case cases[] = {
        {"only fillers", [this] { List("L", "// nothing today\r\nabc;x\r\none field\r\n\r\n"); }},
        {"an empty answer", [this] { List("L", ""); }},
        {"an error page", [this] { List("L", "라크 공지 하나;http://a/1;\r\n", 404); }},
        {"no answer", [this] { platform.http.SetAnswer(g_descriptor.Get("noticeurl"), {0, "", "", true}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first resets channel "L" to no answer. The "no answer" case then registers
        // only the plain address, so "L" stays unanswered.
        platform.http.SetAnswer(g_descriptor.Get("noticeurl") + "?channel=L", {0, "", "", true});
        c.answer();
        // A fresh object per case, so each case starts with a reload due.
        ScrollingNotices notices;
        for (int turn = 0; turn < 3; ++turn) {
            EXPECT_EQ(notices.Next(), Default()) << turn;
        }
        // The default text is handed out by Next but never stored in the list.
        EXPECT_TRUE(notices.List().empty());
    }
}

TEST_F(ScrollingNoticesTest, AListThatCannotBeFetchedReplacesTheOneHeld)
{
    List("L", "라크 공지 하나;http://a/1;\r\n");
    ScrollingNotices notices;
    ASSERT_EQ(Texts(notices, 1), std::vector<std::string>{"라크 공지 하나"});
    List("L", "", 500);
    // Refresh fetches at once. A failed fetch empties the list instead of keeping the notice held
    // before.
    notices.Refresh();
    EXPECT_TRUE(notices.List().empty());
    EXPECT_EQ(notices.Next(), Default());
}

// A nested message loop may run while the list is being fetched; a second reload or turn there must not start.
TEST_F(ScrollingNoticesTest, NoReloadOrTurnStartsInsideARunningOne)
{
    List("L", "라크 공지 하나;http://a/1;\r\n라크 공지 둘;http://a/2;\r\n");
    ScrollingNotices notices;
    int probes = 0;
    // The sentinel proves that the nested turn really ran and returned nothing, rather than never
    // being reached.
    std::optional<Notice> nestedTurn = Notice{"not asked", ""};
    // The probe runs on each request made through the probing session, inside the fetch, much as a
    // nested message loop would.
    ProbingSession probing(*session, [&](const platform::HttpRequest&) {
        ++probes;
        notices.Refresh();
        nestedTurn = notices.Next();
    });
    // Routes the fetches of ScrollingNotices through the probing session.
    g_session = &probing;
    // This turn starts the due reload. Inside it, the nested Refresh must not make a request and
    // the nested Next must return nothing.
    const std::optional<Notice> turn = notices.Next();
    ASSERT_TRUE(turn);
    EXPECT_EQ(util::Cp949::ToUtf8Lossy(turn->text), "라크 공지 하나");
    EXPECT_EQ(probes, 1) << "the nested reload made no request of its own";
    EXPECT_EQ(nestedTurn, std::nullopt);
    EXPECT_EQ(Requests(), 1);

    // A turn taken while a reload of its own runs takes the list held until then, which the reload then replaces.
    nestedTurn.reset();
    // This reload runs outside any turn, so the nested Next is allowed. It takes the list held
    // until then, moving from the first notice to the second. The reload then replaces the list,
    // and the following turn starts again at the first notice.
    notices.Refresh();
    EXPECT_EQ(probes, 2);
    ASSERT_TRUE(nestedTurn);
    EXPECT_EQ(util::Cp949::ToUtf8Lossy(nestedTurn->text), "라크 공지 둘");
    EXPECT_EQ(Texts(notices, 1), std::vector<std::string>{"라크 공지 하나"}) << "a reload starts at the first notice";
}

}  // namespace
