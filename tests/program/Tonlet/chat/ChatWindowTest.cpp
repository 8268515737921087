// The chat window of the logged-in program, headless: its pages and what they ask, the checks before a line goes,
// the pickers, and the side panel's ways in and out of a room.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtChatSend.h"
#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessPlatform.h"
#include "program/LibQx/Qxclient/CMeadowTalkService.h"
#include "program/Tonlet/chat/CMeadowChatDlg.h"
#include "program/Tonlet/chat/CMeadowIntroDlg.h"
#include "program/Tonlet/chat/CMeadowPickerDlg.h"
#include "program/Tonlet/chat/MeadowChatWindows.h"
#include "program/Tonlet/chat/RoomConnection.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CContentPanel.h"
#include "program/Tonlet/web/CTonletWeb.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/PagePopups.h"
#include "tests/program/Tonlet/PlaybackFixture.h"

namespace {

// Converts a UTF-8 literal to CP949, so expected Korean texts compare equal to what the window
// shows.
std::string Cp(const char* utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// A room connection that records instead of sending. A seat of -1 stands for a listener who is not
// in a room, and chat sends and administrator commands are kept in separate lists.
class FakeRoom : public RoomConnection {
public:
    int Seat() const override { return seat; }
    void EnterRoom(const std::string& roomKey, const std::string&, int) override { entered.push_back(roomKey); }
    void SendToRoom(ChatMessage& message) override
    {
        // The message's dynamic type picks the list; any other kind of message is dropped
        // unrecorded.
        if (const auto* line = dynamic_cast<MtChatSend*>(&message)) {
            sent.push_back(*line);
        } else if (const auto* command = dynamic_cast<MtAdminCommand*>(&message)) {
            commands.push_back(command->op);
        }
    }

    int seat = -1;
    std::vector<std::string> entered;
    std::vector<MtChatSend> sent;
    std::vector<int> commands;
};

// Records every popup the pages ask for, so the address a request builds can be checked without
// opening a window.
class RecordingPopups : public PagePopups {
public:
    struct Popup {
        std::string style;
        std::string title;
        std::string address;
    };
    void OpenPagePopup(platform::WindowHandle, const std::string& style, const std::string& title,
                       const std::string& address) override
    {
        opened.push_back({style, title, address});
    }
    std::vector<Popup> opened;
};

// The side panel's stand-in: it only records what the chat window posts to it.
class PanelRecorder : public platform::WindowHandler {
public:
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam, platform::LParam) override
    {
        messages.push_back(msg);
        return 0;
    }
    std::vector<std::uint32_t> messages;
};

class ChatWindowTest : public PlaybackFixture {
protected:
    // The word list is answered with "stupid" and the channel list with two programmes before
    // Start, so the chat checks and room lookups have data.
    ChatWindowTest()
    {
        Answer(g_descriptor.Get("mymsg.blackwordlisturl"), "stupid\n");
        Answer(g_descriptor.Get("mtalk.channelurl"),
               Cp("[LarkFM]\ncount=1\nMT1;라크 모닝;;127.0.0.1;1\n[PulseFM]\ncount=1\nMT2;펄스 뮤직;;127.0.0.1;1\n"));
        Start();
        platform::WindowOptions options;
        options.bounds = {0, 0, 400, 600};
        // The panel must exist before OpenChat, which passes its handle as the chat window's
        // parent.
        panel = platform.loop.CreateWindow(options, panelRecorder);
        // Pages open popups through a static hook, so it is set here and cleared in the destructor
        // before the recorder goes away.
        CWebPanel::SetPopups(&popups);
        OpenChat();
    }
    ~ChatWindowTest() override
    {
        CWebPanel::SetPopups(nullptr);
        // The chat window is destroyed before the panel that parents it.
        chat.reset();
        panel.reset();
    }

    void OpenChat()
    {
        // The old window is destroyed first, so the old and the new chat window never exist
        // together.
        chat.reset();
        chat = std::make_unique<CMeadowChatDlg>(room);
        ASSERT_TRUE(chat->Open(panel->Handle(), {0, 0, 0, 0}));
    }
    static platform::FakeWebView* ViewOf(const CTonletWeb* web)
    {
        // Gives nullptr when there is no web control. Input, Notice and Talk dereference the
        // result, so they expect the view to be there.
        return web == nullptr ? nullptr : dynamic_cast<platform::FakeWebView*>(web->View());
    }
    platform::FakeWebView& Input() { return *ViewOf(chat->InputView()); }
    platform::FakeWebView& Notice() { return *ViewOf(chat->NoticeView()); }
    platform::FakeWebView& Talk() { return *ViewOf(chat->ChatView()); }

    void Request(platform::FakeWebView& view, const std::string& name, const std::string& text)
    {
        // RequestFromPage only delivers the request. Running the loop until idle lets the chat
        // window's posted handling finish before the test checks its effects.
        view.RequestFromPage(name, text);
        platform.loop.RunUntilIdle();
    }
    // The last box the chat showed, or "" when it showed none since the last call.
    std::string LastBox()
    {
        const auto& boxes = platform.loop.MessageBoxes();
        // boxesSeen counts the boxes already read, so each box is reported only once.
        if (boxes.size() == boxesSeen) {
            return {};
        }
        boxesSeen = boxes.size();
        // Every box the chat window shows is expected to carry this caption.
        EXPECT_EQ(boxes.back().caption, Cp("코뿔소와 함께하는 초원톡"));
        return boxes.back().text;
    }
    void PressInChat(int element)
    {
        // Posted as a skin button message and run until idle, the same path a click on the element
        // takes.
        platform.loop.PostMessage(chat->Handle(), WM_SKIN_BUTTON, static_cast<platform::WParam>(element), 0);
        platform.loop.RunUntilIdle();
    }
    // The next modal window gets a press of the element, once.
    void AnswerModalWith(int element)
    {
        // The flag is reset on each call, so each answer is spent on one modal window.
        pressed = false;
        // The hook runs each time a modal loop goes idle. The flag keeps it from pressing again in
        // later idle passes or in other modal windows.
        platform.loop.SetModalIdleHook([this, element](platform::WindowHandle modal) {
            if (!pressed) {
                pressed = true;
                platform.loop.PostMessage(modal, WM_SKIN_BUTTON, static_cast<platform::WParam>(element), 0);
            }
        });
    }

    FakeRoom room;
    RecordingPopups popups;
    PanelRecorder panelRecorder;
    std::unique_ptr<platform::Window> panel;
    std::unique_ptr<CMeadowChatDlg> chat;
    std::size_t boxesSeen = 0;
    bool pressed = false;
};

TEST_F(ChatWindowTest, OpensWithItsLocalPagesAndTheStoredPreferences)
{
    // Each of the three views loads its own local page once on opening.
    EXPECT_EQ(Input().Loads(), std::vector<std::string>{"qxlocal://emoticon/inputdiv.html"});
    EXPECT_EQ(Notice().Loads(), std::vector<std::string>{"qxlocal://emoticon/admin.html"});
    EXPECT_EQ(Talk().Loads(), std::vector<std::string>{"qxlocal://emoticon/chat.html"});
    // With no stored name, the nickname box holds the placeholder prompt and the colour is black.
    EXPECT_EQ(chat->NickBox()->GetText(), Cp("채팅 닉네임을 입력하세요"));
    EXPECT_EQ(chat->FontColour(), "black");
    EXPECT_EQ(chat->NickStrip().Marked(), CMeadowNickStrip::kNone);
    EXPECT_EQ(Input().Bounds().x + 20, [] {
        platform::Rect message;
        // The element's rectangle is read from the skin for the chat window's number, the same
        // source the window lays itself out from.
        g_skinManager.GetElementRect(CMeadowChatDlg::kMessageField, message, CMeadowChatDlg::kWindowNumber);
        return message.x;
    }()) << "the input page starts 20 pixels left of its element";

    const struct {
        int stored;
        int marked;
    } emoticons[] = {{-1, CMeadowNickStrip::kNone}, {0, CMeadowNickStrip::kNone}, {5, 5805}, {11, 5811}};
    for (const auto& c : emoticons) {
        g_settings.m_userChatEmoticon = c.stored;
        g_settings.m_userChatName = Cp("별이");
        g_settings.m_userFontColor = "navy";
        // Reopening reads the settings again, so each case sees the values just stored.
        OpenChat();
        EXPECT_EQ(chat->NickStrip().Marked(), c.marked) << c.stored;
        EXPECT_EQ(chat->NickBox()->GetText(), Cp("별이"));
        EXPECT_EQ(chat->FontColour(), "navy");
    }
}

TEST_F(ChatWindowTest, RoomEventsBecomeTypedCallsOfThePagesInTheirOrder)
{
    room.seat = 3;
    MtChatLine line;
    line.sender.id = "lee";
    line.line.displayName = Cp("이씨");
    line.line.nickname = "\"nick\"";
    line.line.nickEmoticon = 4;
    line.line.lineMarkup = "<b>hi</b>";
    line.line.colourName = "red";
    // The line reaches the talk page as one sendMsg call. Its arguments keep their types, texts as
    // strings and numbers as 64-bit integers, in the order checked below.
    chat->OnChatLine(line);
    ASSERT_FALSE(Talk().Calls().empty());
    EXPECT_EQ(Talk().Calls().back().name, "sendMsg");
    EXPECT_EQ(Talk().Calls().back().arguments,
              (std::vector<platform::PageArgument>{std::string("lee"), Cp("이씨"), std::int64_t{4},
                                                   std::string("\"nick\""), std::int64_t{0}, std::int64_t{-1},
                                                   std::string("<b>hi</b>"), std::string("red")}));
    // The same line with the administrator flag set goes to the notice page instead of the talk
    // page.
    line.line.adminFlag = 1;
    chat->OnChatLine(line);
    ASSERT_FALSE(Notice().Calls().empty());
    EXPECT_EQ(Notice().Calls().back().name, "sendMsg") << "an administrator's line goes to the notice page";

    // SetAdmin reaches both pages: the talk page's last call is setAdmin, and the notice page gets
    // the flag 1 as its only argument.
    chat->SetAdmin(1);
    EXPECT_EQ(Talk().Calls().back().name, "setAdmin");
    EXPECT_EQ(Notice().Calls().back().arguments, std::vector<platform::PageArgument>{std::int64_t{1}});
    chat->NoticeMsg("<center>x</center>", "olive", 0);
    EXPECT_EQ(Notice().Calls().back().arguments,
              (std::vector<platform::PageArgument>{std::string("<center>x</center>"), std::string("olive"),
                                                   std::int64_t{0}}));
    // Clear empties the talk page with a single deleteAllDiv call.
    PressInChat(CMeadowChatDlg::kClear);
    EXPECT_EQ(Talk().Calls().back().name, "deleteAllDiv");
    // Send only asks the input page to hand back its text with sendToApp. The window passes no
    // arguments and does not read the text itself here.
    PressInChat(CMeadowChatDlg::kSend);
    EXPECT_EQ(Input().Calls().back().name, "sendToApp");
    EXPECT_TRUE(Input().Calls().back().arguments.empty());
}

TEST_F(ChatWindowTest, ALineGoesOnlyPastItsChecksInTheirOrder)
{
    // Each line arrives as the input page's sendChatMsg request, carrying the address text the
    // page uses.
    const auto send = [this](const std::string& text) { Request(Input(), "sendChatMsg", text); };
    // The fake's seat is still -1, so the first check refuses the line before any other check.
    send("javascript:sendChatMsg(\"hi\",\"/sp/hi\")");
    EXPECT_EQ(LastBox(), Cp("먼저 초원톡에 입장해 주세요"));

    room.seat = 3;
    // Seated now, the line without the separator fails the empty check.
    send("javascript:sendChatMsg(\"hello\")");
    EXPECT_EQ(LastBox(), Cp("채팅 메세지를 입력하세요")) << "without the separator the markup is empty";
    EXPECT_TRUE(room.sent.empty());

    // A line that passes every check is sent and leaves no box.
    send("javascript:sendChatMsg(\"<b>hi</b>\",\"/sp/hi\")");
    EXPECT_EQ(LastBox(), "");
    ASSERT_EQ(room.sent.size(), 1U);
    EXPECT_EQ(room.sent[0].lineMarkup, "<b>hi</b>");
    EXPECT_EQ(room.sent[0].nickname, "") << "the placeholder is never a nickname";
    EXPECT_EQ(room.sent[0].displayName, g_userName);
    EXPECT_EQ(room.sent[0].nickEmoticon, -1);
    EXPECT_EQ(room.sent[0].colourName, "black");
    EXPECT_EQ(room.sent[0].adminFlag, 0);
    // The placeholder is not stored as the chat name either.
    EXPECT_TRUE(g_settings.m_userChatName.empty());
    // After a send the input page is told to clear its box.
    EXPECT_EQ(Input().Calls().back().name, "clearInput");

    const std::size_t inputCalls = Input().Calls().size();
    // A second line right after the first, with no time passed on the loop's clock, is refused
    // with the text shown.
    send("javascript:sendChatMsg(\"again\",\"/sp/again\")");
    EXPECT_EQ(LastBox(), Cp("초원의 법칙을 따라 주세요"));
    EXPECT_EQ(Input().Calls().size(), inputCalls) << "a refused line stays in the box";
    // After a second on the clock, the markup already sent is refused with a different text.
    platform.loop.Advance(1000);
    send("javascript:sendChatMsg(\"<b>hi</b>\",\"/sp/hi\")");
    EXPECT_EQ(LastBox(), Cp("초원에서는 도배 금지 입니다"));
    // The word list answered "stupid", and "Stupid" is refused, so the word check ignores case.
    send("javascript:sendChatMsg(\"so <i>Stupid</i>\",\"/sp/so Stupid\")");
    EXPECT_EQ(LastBox(), Cp("코뿔소의 정서에 좋지 않은 언어 입니다."));

    // The nickname holds a carriage return and a line feed. Both the sent nickname and the stored
    // one have them removed.
    chat->NickBox()->SetText(Cp("별\r\n이"));
    // Escaped quotes inside the markup do not stop the line from splitting and being sent.
    send("javascript:sendChatMsg(\"yo \\\"there\\\"\",\"/sp/yo\")");
    EXPECT_EQ(LastBox(), "");
    ASSERT_EQ(room.sent.size(), 2U);
    EXPECT_EQ(room.sent[1].nickname, Cp("별이")) << "control characters never reach the wire";
    EXPECT_EQ(g_settings.m_userChatName, Cp("별이"));
    EXPECT_EQ(room.sent.size(), 2U);
}

TEST_F(ChatWindowTest, TheNicknameBoxLosesItsPlaceholderOnAClick)
{
    const auto click = [this] {
        // The click arrives as a command message with the edit's click notification, as the
        // control itself would send it.
        platform.loop.PostMessage(chat->Handle(), platform::kMsgCommand,
                                  platform::MakeCommand(platform::kEnClick, CMeadowChatDlg::kNickEdit), 0);
        platform.loop.RunUntilIdle();
    };
    click();
    // The first click clears the placeholder, while a nickname the listener typed survives later
    // clicks.
    EXPECT_EQ(chat->NickBox()->GetText(), "");
    chat->NickBox()->SetText("kim");
    click();
    EXPECT_EQ(chat->NickBox()->GetText(), "kim");
}

TEST_F(ChatWindowTest, ThePagesUserRequestsOpenTheirWindowsAndOnlyAdministratorsMute)
{
    room.seat = 3;
    // The room key MT1 set here is the one that appears in the memo, kiwi and friend addresses
    // below.
    chat->Room().OnEnterRequest("=NULL=&MT1");
    // The listener is seated but does not run the room, so neither mute request sends a command.
    Request(Talk(), "makeDumb", "javascript:makeDumb(\"lee&nick\")");
    Request(Talk(), "makeAllDumb", "javascript:makeAllDumb(\"\")");
    EXPECT_TRUE(room.commands.empty()) << "a page cannot mute for a listener who does not run the room";

    // Memo and kiwi requests leave their text in g_lastLinkText. The id before the ampersand
    // becomes receiver, with a space percent-encoded as %20, and the room key becomes progid.
    Request(Talk(), "sendMemo", "javascript:sendMemo(\"lee&nick\")");
    EXPECT_EQ(g_lastLinkText, "receiver=lee&progid=MT1");
    Request(Notice(), "sendKiwi", "javascript:sendKiwi(\"a b&nick\")");
    EXPECT_EQ(g_lastLinkText, "receiver=a%20b&progid=MT1");

    // The friend address is the descriptor's entry plus the user id, the room key and the friend's
    // id as query fields, opened with the style popA.
    g_descriptor.Set("friend.addfriendurl", "http://127.0.0.1:18080/friend/add.html");
    Request(Talk(), "addFriend", "javascript:addFriend(\"lee&nick\")");
    ASSERT_EQ(popups.opened.size(), 1U);
    EXPECT_EQ(popups.opened[0].style, "popA");
    EXPECT_EQ(popups.opened[0].title, Cp("친구 추가 하기"));
    EXPECT_EQ(popups.opened[0].address,
              "http://127.0.0.1:18080/friend/add.html?userid=demo&programID=MT1&friendID=lee");

    // A request under another name, or from a page that does not hold it, is no request.
    Request(Talk(), "sendMemo", "javascript:addFriend(\"kim&x\")");
    // The request's name and the function named in its text disagree, so nothing opens.
    EXPECT_EQ(popups.opened.size(), 1U);
}

TEST_F(ChatWindowTest, AResultTextIsReadBeforeTheStayEnds)
{
    // The result is only scheduled here; the panel hears nothing until the loop runs.
    chat->EndWithResult(Cp("초원 접속에 실패 하였습니다."));
    EXPECT_TRUE(panelRecorder.messages.empty()) << "nothing happens inside the handler that ended the stay";
    platform.loop.RunUntilIdle();
    // The box with the result is shown before the leave message reaches the panel.
    EXPECT_EQ(LastBox(), Cp("초원 접속에 실패 하였습니다."));
    EXPECT_EQ(panelRecorder.messages, std::vector<std::uint32_t>{CMeadowChatDlg::kMsgLeave});

    // Pressing Out afterwards posts one more message to the panel.
    PressInChat(CMeadowChatDlg::kOut);
    EXPECT_EQ(panelRecorder.messages.size(), 2U);
}

TEST_F(ChatWindowTest, PickersChooseColoursAndEmoticons)
{
    AnswerModalWith(5776);  // red
    PressInChat(CMeadowChatDlg::kColour);
    // The chosen colour is kept by the window and also written to the settings.
    EXPECT_EQ(chat->FontColour(), "red");
    EXPECT_EQ(g_settings.m_userFontColor, "red");

    // The call count taken before the emoticon picker shows that choosing none makes no page call.
    const std::size_t calls = Input().Calls().size();
    AnswerModalWith(5765);  // none
    PressInChat(CMeadowChatDlg::kEmoticon);
    EXPECT_EQ(Input().Calls().size(), calls) << "\"none\" adds nothing to the line";
    AnswerModalWith(5756);  // the fourth emoticon
    PressInChat(CMeadowChatDlg::kEmoticon);
    // A chosen emoticon becomes an addEmoticon call on the input page with the emoticon's
    // zero-based index.
    EXPECT_EQ(Input().Calls().back().name, "addEmoticon");
    EXPECT_EQ(Input().Calls().back().arguments, std::vector<platform::PageArgument>{std::int64_t{3}});

    AnswerModalWith(5760);
    PressInChat(CMeadowChatDlg::kNickEmoticonSelect);
    // In the nick emoticon picker, element 5760 gives the number 7 and marks strip element 5807.
    EXPECT_EQ(chat->NickEmoticon(), 7);
    EXPECT_EQ(chat->NickStrip().Marked(), 5807);
    AnswerModalWith(5752);  // closed without a choice
    PressInChat(CMeadowChatDlg::kNickEmoticonSelect);
    // Closing without a choice keeps the previous nick emoticon, while none sets -1 and clears the
    // mark.
    EXPECT_EQ(chat->NickEmoticon(), 7);
    AnswerModalWith(5765);
    PressInChat(CMeadowChatDlg::kNickEmoticonSelect);
    EXPECT_EQ(chat->NickEmoticon(), -1);
    EXPECT_EQ(chat->NickStrip().Marked(), CMeadowNickStrip::kNone);
    EXPECT_EQ(g_settings.m_userChatEmoticon, -1) << "the nick emoticon is not written back";

    room.seat = 3;
    // The colour chosen in the picker is the one sent with the next line.
    Request(Input(), "sendChatMsg", "javascript:sendChatMsg(\"x\",\"/sp/x\")");
    ASSERT_EQ(room.sent.size(), 1U);
    EXPECT_EQ(room.sent[0].colourName, "red");
}

TEST(ChatPickerPlacement, TheBottomLeftCornerGoesToThePointerInsideTheScreen)
{
    // The work area is 1280 by 1000, and the picker is 144 by 200.
    const platform::Rect work{0, 0, 1280, 1000};
    const struct {
        platform::Point pointer;
        platform::Rect expected;
    } cases[] = {
        {{300, 500}, {300, 300, 144, 200}},
        {{1200, 500}, {1136, 300, 144, 200}},
        {{300, 120}, {300, 0, 144, 200}},
    };
    // At (300, 500) the top is 500 - 200 = 300. At x 1200 the right edge would be 1344, so x is
    // pulled back to 1280 - 144 = 1136. At y 120 the top would be -80, so it is held at 0.
    for (const auto& c : cases) {
        EXPECT_EQ(CMeadowPickerDlg::PlaceAtPointer({0, 0, 144, 200}, c.pointer, work), c.expected);
    }
}

// The side panel's ways in: the intro's rows and an accepted invitation; and out again.
class SidePanelChatTest : public PlaybackFixture {
protected:
    SidePanelChatTest()
    {
        // The channel list, the listener's programme list and the head counts are answered before
        // Start, so the intro has rows once the panel opens.
        Answer(g_descriptor.Get("mtalk.channelurl"),
               Cp("[LarkFM]\ncount=1\nMT1;라크 모닝;;127.0.0.1;1\n[PulseFM]\ncount=1\nMT2;펄스 뮤직;;127.0.0.1;1\n"));
        // The fake answers only this exact address, including the repeated userid and the otpkey
        // in its query.
        Answer(g_descriptor.Get("myvelo.mypgmlisturl") + "?userid=demo&uid=demo&otpkey=S1&userid=demo",
               Cp("MT1;라크 모닝\nMT2;펄스 뮤직\n"));
        // Only MT2 has a head count; the other row shows zero.
        Answer(g_descriptor.Get("mtalk.mancounturl"), "MT2;37;x\n");
        Start();
    }
    CContentPanel& Panel() { return *peers.Web().SidePanel(); }
    MeadowChatWindows& Meadow() { return peers.Meadow(); }
};

TEST_F(SidePanelChatTest, TheIntroListsTheProgrammesAndARowEntersItsRoom)
{
    ASSERT_NE(Meadow().Intro(), nullptr) << "the chat tab is the default tab";
    const auto& rows = Meadow().Intro()->Rows();
    ASSERT_EQ(rows.size(), 2U);
    // Titles are indented by four spaces, and counts are padded to four digits inside brackets.
    EXPECT_EQ(rows[0].title, Cp("    라크 모닝"));
    EXPECT_EQ(rows[0].count, Cp("[ 0000명]"));
    EXPECT_EQ(rows[1].count, Cp("[ 0037명]"));

    // The button after the first title belongs to the second row, so the press enters MT2.
    platform.loop.PostMessage(Meadow().Intro()->Handle(), WM_SKIN_BUTTON, CMeadowIntroDlg::kFirstTitle + 1, 0);
    platform.loop.RunUntilIdle();
    // Entering replaces the intro with a chat window parented to the side panel and selects the
    // chat tab.
    EXPECT_EQ(Meadow().Intro(), nullptr);
    ASSERT_NE(Meadow().Chat(), nullptr);
    EXPECT_EQ(Meadow().Chat()->GetWindow()->Parent(), Panel().Handle());
    EXPECT_EQ(g_meadowTalk->RoomLink().RoomKey(), "MT2");
    EXPECT_EQ(Panel().CurrentItem(), CContentPanel::kChatTabItem);

    // Out destroys the chat window, brings back the intro and stops the room link.
    platform.loop.PostMessage(Meadow().Chat()->Handle(), WM_SKIN_BUTTON, CMeadowChatDlg::kOut, 0);
    platform.loop.RunUntilIdle();
    EXPECT_EQ(Meadow().Chat(), nullptr);
    EXPECT_NE(Meadow().Intro(), nullptr);
    EXPECT_TRUE(g_meadowTalk->RoomLink().IsStopped());
}

TEST_F(SidePanelChatTest, AnInvitationOpensTheRoomThroughTheMainWindow)
{
    // The invitation text is kept in g_linkTexts and passed as the token Keep returns. The main
    // window shows the panel and enters the room named after the ampersand.
    platform.loop.PostMessage(main->Handle(), CTonletDlg::kMsgEnterRoom, g_linkTexts.Keep("kim&MT1"), 0);
    platform.loop.RunUntilIdle();
    ASSERT_NE(Meadow().Chat(), nullptr);
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_EQ(g_meadowTalk->RoomLink().RoomKey(), "MT1");
}

TEST_F(SidePanelChatTest, LeavingWhileABoxIsOpenWaitsForTheBox)
{
    platform.loop.PostMessage(main->Handle(), CTonletDlg::kMsgEnterRoom, g_linkTexts.Keep("kim&MT1"), 0);
    platform.loop.RunUntilIdle();
    ASSERT_NE(Meadow().Chat(), nullptr);
    bool leaveSent = false;
    bool survived = false;
    // On the picker's first idle pass the leave request is posted to the panel. On the next pass
    // the hook records whether the chat window still exists, then closes the picker with a press.
    platform.loop.SetModalIdleHook([&](platform::WindowHandle modal) {
        if (!leaveSent) {
            leaveSent = true;
            platform.loop.PostMessage(Panel().Handle(), CContentPanel::kMsgLeaveRoom, 0, 0);
            return;
        }
        if (!survived) {
            survived = Meadow().Chat() != nullptr;
            platform.loop.PostMessage(modal, WM_SKIN_BUTTON, 5789, 0);
        }
    });
    // The colour picker is the modal box the leave has to wait for.
    platform.loop.PostMessage(Meadow().Chat()->Handle(), WM_SKIN_BUTTON, CMeadowChatDlg::kColour, 0);
    platform.loop.RunUntilIdle();
    EXPECT_TRUE(survived) << "the chat window stayed while its picker was open";
    EXPECT_EQ(Meadow().Chat(), nullptr) << "and went once the picker closed";
    EXPECT_NE(Meadow().Intro(), nullptr);
}

}  // namespace
