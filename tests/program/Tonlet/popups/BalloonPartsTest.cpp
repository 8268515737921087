// The notification balloon's rules without a window: its lines, its place on the screen, what a click on its link
// does, and the balloons the program makes of the chat's notices.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Lib/util/Cp949.h"
#include "program/Tonlet/popups/BalloonLinks.h"
#include "program/Tonlet/popups/BalloonPlacement.h"
#include "program/Tonlet/popups/BalloonText.h"
#include "program/Tonlet/popups/OwnBalloons.h"
#include "program/Tonlet/skin/SkinMessages.h"

namespace {

using Action = BalloonLinks::Action;
using Lines = BalloonText::Lines;

// Expected texts are CP949 bytes, as the balloon code handles them; characters that CP949 lacks
// are lost in the conversion.
std::string Cp(const char* utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// Missing lines are empty strings, so a case always has four lines.
Lines CpLines(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    return {Cp(a), Cp(b), Cp(c), Cp(d)};
}

TEST(BalloonTextTest, LinesBreakAtWrittenAndRealBreaksAndOnlyTheFirstFourAreKept)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // The written break is the two characters backslash and n. Real LF, CRLF and CR also break the
    // text. A backslash before anything else stays, and a fifth part is dropped.
    const Case cases[] = {
        {"one line", "hello", {"hello", "", "", ""}},
        {"written breaks", R"(a\nb\nc)", {"a", "b", "c", ""}},
        {"five parts keep four", R"(1\n2\n3\n4\n5)", {"1", "2", "3", "4"}},
        {"real breaks", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"written and real mixed", "a\\nb\nc", {"a", "b", "c", ""}},
        {"a blank line keeps its place", R"(a\n\nb)", {"a", "", "b", ""}},
        {"leading break", R"(\na)", {"", "a", "", ""}},
        {"trailing break", R"(a\n)", {"a", "", "", ""}},
        {"a backslash alone stays", R"(a\b\)", {R"(a\b\)", "", "", ""}},
        {"empty", "", {"", "", "", ""}},
        {"Hangul", Cp(R"(새 쪽지가\n도착 하였습니다.)"), CpLines("새 쪽지가", "도착 하였습니다.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BalloonText::Split(c.text), c.lines);
    }
}

TEST(BalloonPlacementTest, BottomRightOfTheScreenLeftOfAShownMainWindowInTheWayAndInsideTheWorkArea)
{
    const platform::Rect screen{0, 0, 1280, 1024};
    const platform::Rect wholeScreen = screen;
    struct Case {
        const char* name;
        std::optional<platform::Rect> main;
        platform::Rect workArea;
        platform::Point corner;
    };
    // For a 240 by 124 balloon, x = 1280 - 240 = 1040, or 1200 - 240 = 960 with a panel on the
    // right. A main window overlapping the balloon's area moves it to the main window's left, as
    // in 900 - 240 = 660. A bottom at 600 + 275 = 875 only touches the top, and so does a right
    // edge at 700 + 340 = 1040. At 100 - 240 = -140 the work area holds it at 0.
    const Case cases[] = {
        {"no main window, the whole screen to work in", std::nullopt, wholeScreen, {1040, 875}},
        {"a panel at the bottom lifts it", std::nullopt, {0, 0, 1280, 984}, {1040, 860}},
        {"a panel at the right moves it left", std::nullopt, {0, 0, 1200, 1024}, {960, 875}},
        {"a panel at the top changes nothing", std::nullopt, {0, 30, 1280, 994}, {1040, 875}},
        {"an unknown work area is the screen", std::nullopt, {}, {1040, 875}},
        {"main window in the corner", platform::Rect{900, 700, 300, 200}, wholeScreen, {660, 875}},
        {"main window above the balloon's top", platform::Rect{900, 600, 300, 275}, wholeScreen, {1040, 875}},
        {"main window reaching one pixel into its top", platform::Rect{900, 600, 300, 276}, wholeScreen, {660, 875}},
        {"main window left of the balloon", platform::Rect{700, 800, 340, 200}, wholeScreen, {1040, 875}},
        {"main window one pixel into its left", platform::Rect{700, 800, 341, 200}, wholeScreen, {460, 875}},
        {"main window at the left edge pushes it off the screen, the work area holds it",
         platform::Rect{100, 700, 1180, 300}, wholeScreen, {0, 875}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BalloonPlacement::Place(240, 124, screen, c.main, c.workArea), c.corner);
    }
}

// A default Action is what the empty link gives: it closes and does nothing else.
Action Closes()
{
    return {};
}

Action Stays()
{
    Action action;
    action.closes = false;
    return action;
}

Action Page(const std::string& page)
{
    Action action;
    action.page = page;
    return action;
}

Action Message(std::uint32_t message, std::optional<std::string> text = std::nullopt)
{
    Action action;
    action.message = message;
    action.text = std::move(text);
    return action;
}

// Channel links post a skin button message with a fixed lParam of 222.
Action Button(int element, bool showAll)
{
    Action action = Message(WM_SKIN_BUTTON);
    action.wParam = static_cast<platform::WParam>(element);
    action.lParam = 222;
    action.showAllWindows = showAll;
    return action;
}

Action Tab(std::uint32_t message, const std::string& text)
{
    Action action = Message(message, text);
    action.showAllWindows = true;
    return action;
}

// The new-memo link posts 0x80A1 and reports to the memo service.
Action Memo()
{
    Action action = Message(0x80A1);
    action.reportMemoService = true;
    return action;
}

TEST(BalloonLinksTest, EachLinkActsAsItsKindSays)
{
    struct Case {
        std::string link;
        Action action;
    };
    // The scheme and kind prefixes are compared case-sensitively; channel names are compared
    // whole, ignoring case. A link too short for a "?" text carries "".
    const Case cases[] = {
        {"", Closes()},
        {"http://127.0.0.1/page/today.html", Page("http://127.0.0.1/page/today.html")},
        // The prefixes are compared as written, and only plain http opens a page.
        {"HTTP://127.0.0.1/page/today.html", Stays()},
        {"https://127.0.0.1/page/today.html", Stays()},
        {"app://newmsg/", Memo()},
        {"app://newmsg/?anything", Memo()},
        {"APP://NEWMSG/", Stays()},
        {"app://invitemt/?mina&MT1", Message(0x80D3, "mina&MT1")},
        {"app://addfriend/?mina&MT2", Message(0x80B5, "mina&MT2")},
        // Too short to hold a text: an empty one.
        {"app://invitemt/", Message(0x80D3, "")},
        {"app://invitemt/?", Message(0x80D3, "")},
        {"app://addfriend/", Message(0x80B5, "")},
        {"app://newkiwi/", Message(0x80C1)},
        {"app://channel/PulseFM", Button(5009, false)},
        {"app://channel/PulseFMtv", Button(5034, true)},
        {"app://channel/LarkFM", Button(5008, false)},
        {"app://channel/LarkFMtv", Button(5033, true)},
        // Channel links are whole links, case ignored.
        {"app://channel/larkfm", Button(5008, false)},
        {"APP://CHANNEL/LARKFMTV", Button(5033, true)},
        {"app://channel/LarkFMx", Stays()},
        {"app://channel/LarkFM/", Stays()},
        {"app://channel/OBKTV", Stays()},
        // Tab links carry what follows their "?", as the tab menu's own links do.
        {"app://tab/mutable/?tabid=ID_T_Menu01&view=playlist", Tab(0x8104, "tabid=ID_T_Menu01&view=playlist")},
        {"app://tab/meadow/?tabid=ID_T_Menu03&", Tab(0x8105, "tabid=ID_T_Menu03&")},
        {"app://tab/weblink/?tabid=ID_T_Menu04&http://h/p?a=1", Tab(0x8106, "tabid=ID_T_Menu04&http://h/p?a=1")},
        {"app://tab/weblink/", Tab(0x8106, "")},
        {"app://tab/other/?tabid=x", Stays()},
        {"app://close/", Stays()},
        {"foo://x", Stays()},
        {"file:///etc/passwd", Stays()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(BalloonLinks::Act(c.link), c.action);
    }
}

// Field 0 is the room key and field 1 the title in CP949.
BroadcastPlan::Program Programme(const char* roomKey, const char* title)
{
    BroadcastPlan::Program programme;
    programme.fields[0] = roomKey;
    programme.fields[1] = Cp(title);
    return programme;
}

// MT3 is in both radio channels (as "mt3" in PULSEFM); MT4 is only in OBKTV.
const std::vector<BroadcastPlan::Channel> kPlan{
    {"LarkFM", {Programme("MT1", "라크 모닝"), Programme("MT3", "둘 다 있는 방")}},
    {"PULSEFM", {Programme("MT2", "펄스 뮤직"), Programme("mt3", "펄스의 방")}},
    {"OBKTV", {Programme("MT4", "티비 쇼")}},
};

TEST(OwnBalloonsTest, TheProgrammeOfARoomIsLookedUpInPulseFmFirstThenLarkFm)
{
    struct Case {
        const char* roomKey;
        const char* title;
    };
    // "mt2" finds MT2, so room keys ignore case, and the upper-case "PULSEFM" is still searched.
    // MT3 gives PulseFM's title, and MT4, found only in OBKTV, gives "".
    const Case cases[] = {
        {"MT1", "라크 모닝"},
        {"MT2", "펄스 뮤직"},
        {"mt2", "펄스 뮤직"},
        {"MT3", "펄스의 방"},
        {"MT4", ""},
        {"MT9", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomKey);
        EXPECT_EQ(OwnBalloons::ProgrammeTitle(kPlan, c.roomKey), Cp(c.title));
    }
    // An empty plan gives an empty title.
    EXPECT_EQ(OwnBalloons::ProgrammeTitle({}, "MT1"), "");
}

TEST(OwnBalloonsTest, EachNoticeBecomesItsTextAndLink)
{
    using Balloon = OwnBalloons::Balloon;
    struct Case {
        const char* name;
        std::uint32_t msg;
        std::vector<std::string> texts;
        std::optional<Balloon> balloon;
    };
    // Gifts and memos use texts[1] as the count. Invitations and friend requests use texts[0] as
    // the room key and texts[1] as the name, and their link is "?name&room". 0x80E6 makes no
    // balloon.
    const Case cases[] = {
        {"gifts", 0x80E7, {"", "3", "", "", "", ""}, Balloon{CpLines("3개 키위가", "도착하였습니다."), "app://newkiwi/"}},
        {"memos", 0x80E8, {"", "12"}, Balloon{CpLines("새 쪽지가 12개", "도착 하였습니다."), "app://newmsg/"}},
        {"invitation", 0x80E9, {"MT1", "mina"},
         Balloon{CpLines("mina님이", "[라크 모닝]", "초원톡에 초대하였습니다.", "참여하시겠습니까?"),
                 "app://invitemt/?mina&MT1"}},
        {"invitation to a room in both channels", 0x80E9, {"MT3", "mina"},
         Balloon{CpLines("mina님이", "[펄스의 방]", "초원톡에 초대하였습니다.", "참여하시겠습니까?"),
                 "app://invitemt/?mina&MT3"}},
        {"invitation to a room in neither", 0x80E9, {"MT9", "mina"},
         Balloon{CpLines("mina님이", "[]", "초원톡에 초대하였습니다.", "참여하시겠습니까?"), "app://invitemt/?mina&MT9"}},
        {"friend", 0x80EA, {"MT2", "kim"},
         Balloon{CpLines("kim님이", "[펄스 뮤직]", "에 친구로 추가하였습니다.", "수락하시겠습니까?"),
                 "app://addfriend/?kim&MT2"}},
        {"missing texts are empty", 0x80E8, {}, Balloon{CpLines("새 쪽지가 개", "도착 하였습니다."), "app://newmsg/"}},
        {"another message", 0x80E6, {"MT1", "mina"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnBalloons::For(c.msg, c.texts, kPlan), c.balloon);
    }
}

TEST(OwnBalloonsTest, AServersTextStaysOnItsLineAsPlainText)
{
    // A name with breaks, a written break and a place of its own: it breaks nothing and fills nothing.
    const auto balloon = OwnBalloons::For(0x80E9, {"MT1", "a\nb\\nc%s<b>d</b>"}, kPlan);
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->lines,
              (Lines{"ab\\nc%s<b>d</b>" + Cp("님이"), Cp("[라크 모닝]"), Cp("초원톡에 초대하였습니다."),
                     Cp("참여하시겠습니까?")}));
}

}  // namespace
