// The stay in a chat room, headless: what the room logic asks of the chat window and sends to the room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "program/Tonlet/chat/BroadcastSchedule.h"
#include "program/Tonlet/chat/MeadowRoom.h"
#include "program/Tonlet/chat/RoomConnection.h"
#include "program/Tonlet/chat/RoomPages.h"

namespace {

// Converts a UTF-8 literal to the CP949 text the room logic produces and compares against.
std::string Cp(const char* utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// Stands in for the chat window and records each call. AskChat answers with answerYes. AskMuteId
// records the id it was offered, replaces it only when muteAnswer is set, and always returns true.
class RecordingPages : public RoomPages {
public:
    void SendMsg(const Line& line, bool toNotice) override
    {
        lines.push_back(line);
        toNotices.push_back(toNotice);
    }
    void SendMsgAdmin(const std::string& text, const std::string& colour, int, const std::string&) override
    {
        adminLines.push_back(text);
        adminColours.push_back(colour);
    }
    void NoticeMsg(const std::string& text, const std::string&, int) override { notices.push_back(text); }
    void SetAdmin(int on) override { admin = on; }
    void ShowHeadCount(const std::string& text) override { headCount = text; }
    void ShowChatMessage(const std::string& text) override { boxes.push_back(text); }
    bool AskChat(const std::string& text) override
    {
        questions.push_back(text);
        return answerYes;
    }
    void EndWithResult(const std::string& text) override { results.push_back(text); }
    void Leave() override { ++leaves; }
    void StartTimer(std::uint32_t id, std::uint32_t ms) override { timers.push_back({id, ms}); }
    void StopTimer(std::uint32_t id) override { stopped.push_back(id); }
    void LoadWordList(const std::string& address) override { wordLists.push_back(address); }
    bool AskMuteId(std::string& id) override
    {
        muteAsked.push_back(id);
        if (!muteAnswer.empty()) {
            id = muteAnswer;
        }
        return true;
    }

    std::vector<Line> lines;
    std::vector<bool> toNotices;
    std::vector<std::string> adminLines;
    std::vector<std::string> adminColours;
    std::vector<std::string> notices;
    int admin = 0;
    std::string headCount;
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    bool answerYes = true;
    std::vector<std::string> results;
    int leaves = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> timers;
    std::vector<std::uint32_t> stopped;
    std::vector<std::string> wordLists;
    std::vector<std::string> muteAsked;
    std::string muteAnswer;
};

// Records each room entry as key@address:port and each administrator command as op:id; other
// messages are dropped.
class FakeConnection : public RoomConnection {
public:
    int Seat() const override { return seat; }
    void EnterRoom(const std::string& key, const std::string& address, int port) override
    {
        entered.push_back(key + "@" + address + ":" + std::to_string(port));
    }
    void SendToRoom(ChatMessage& message) override
    {
        if (auto* command = dynamic_cast<MtAdminCommand*>(&message)) {
            commands.push_back(std::to_string(command->op) + ":" + command->target.id);
        }
    }
    int seat = -1;
    std::vector<std::string> entered;
    std::vector<std::string> commands;
};

class MeadowRoomTest : public ::testing::Test {
protected:
    MeadowRoomTest()
    {
        // Globals are reset at both ends, so each test starts from the same lists, clock and user.
        ResetGlobals();
        g_platform = &platform.Get();
        // The clock starts at 10:00 local time; tests that need another moment set it again before
        // entering.
        platform.clock.SetLocalTime({2026, 12, 13, 10, 0, 0});
        session = platform.http.CreateSession({});
        g_session = session.get();
        g_userId = "demo";
        // MT1 and MT3 share the port 22230, and only MT1 names a word list.
        Answer("mtalk.channelurl", "[PulseFM]\ncount=1\nMT2;펄스 뮤직;;127.0.0.1;22231\n"
                                   "[LarkFM]\ncount=2\nMT1;라크 모닝;http://127.0.0.1:18080/words/mt1.txt;127.0.0.1;22230\n"
                                   "MT3;별밤;;127.0.0.1;22230\n");
        // The first MT1 entry holds DEMO, which names the listener demo in another case.
        Answer("mtalk.adminlisturl", "MT1;x;2;kim;DEMO\nMT1;x;1;nobody\n");
        g_descriptor.Set("onmt.frientlisturl", "http://127.0.0.1:18080/tonlet/chatfriends.txt");
        // The friend list is asked for with the user and the programme as query fields. The
        // comment line and the empty line in its answer are not taken as ids.
        AnswerAt("http://127.0.0.1:18080/tonlet/chatfriends.txt?userid=demo&programID=MT1", "lee\n// comment\n\n");
        // MT1 aired yesterday and airs again today from 09:00 to 11:00; MT3 starts at midnight.
        Answer("programurl", "[LarkFM]\nMT1;라크 모닝;BD1;LK1;VR1;202612120900;202612121100;b;on\n"
                             "MT3;별밤;BD3;LK3;VR3;202612130000;202612130100;b;off\n"
                             "MT1;라크 모닝;BD1;LK1;VR1;202612130900;202612131100;b;on\n"
                             "MT9;정오;BD9;LK9;VR9;202612131100;202612131300;b;on\n");
        // The lists are fetched once from the fake answers, before any room is entered.
        g_serviceLists.FetchChatChannels(g_session);
        g_serviceLists.FetchChatAdmins(g_session);
        g_broadcastPlan.FetchBroadcastPlan(g_session);
    }
    ~MeadowRoomTest() override
    {
        g_session = nullptr;
        g_platform = nullptr;
        ResetGlobals();
    }
    void Answer(const std::string& key, const std::string& utf8)
    {
        // Answer looks the address up in the descriptor by key, while AnswerAt takes it as given;
        // both convert the body to CP949.
        AnswerAt(g_descriptor.Get(key), utf8);
    }
    void AnswerAt(const std::string& address, const std::string& utf8)
    {
        platform::FakeHttpClient::Answer answer;
        answer.body = Cp(utf8.c_str());
        platform.http.SetAnswer(address, answer);
    }
    // A login answer with result 0 and seat 3, which the room takes as a successful entry.
    MtRoomLoginAck Entered(int headCount = 5)
    {
        MtRoomLoginAck answer;
        answer.result = 0;
        answer.seat = 3;
        answer.headCount = headCount;
        return answer;
    }

    platform::HeadlessPlatform platform;
    std::unique_ptr<platform::HttpSession> session;
    RecordingPages pages;
    FakeConnection connection;
    MeadowRoom room{pages, connection};
};

TEST_F(MeadowRoomTest, AnEnterRequestConnectsToTheRoomsServerOrLeavesForAnUnknownRoom)
{
    // The key is matched regardless of case: mt3 finds MT3's server, and the room keeps the key as
    // it was written.
    room.OnEnterRequest("=NULL=&mt3");
    EXPECT_EQ(connection.entered, std::vector<std::string>{"mt3@127.0.0.1:22230"});
    EXPECT_EQ(room.RoomKey(), "mt3");

    // An unknown key shows the box and asks the window to leave.
    room.OnEnterRequest("kim&NOPE");
    EXPECT_EQ(pages.boxes, std::vector<std::string>{Cp("초원 정보가 정확하지 않아\n접속 할 수 없습니다.\n잠시후 다시 시도해 주시기 바랍니다.")});
    EXPECT_EQ(pages.leaves, 1);

    // In a room already: the listener is asked, and No keeps the room.
    connection.seat = 3;
    pages.answerYes = false;
    // Already seated, the listener is asked first, and with No the connection gets no second
    // entry.
    room.OnEnterRequest("=NULL=&MT2");
    EXPECT_EQ(pages.questions.size(), 1U);
    EXPECT_EQ(connection.entered.size(), 1U);
}

TEST_F(MeadowRoomTest, TheLoginAnswerEndsTheStayOrWelcomesTheListener)
{
    const struct {
        int result;
        const char* text;
    } refused[] = {
        {2, "초원 입장 제한 인원 초과 입니다.\n잠시후 다시 시도해 주시기 바랍니다."},
        {1, "초원 접속에 실패 하였습니다.\n잠시후 다시 시도해 주시기 바랍니다."},
    };
    for (const auto& c : refused) {
        // Each refused result uses fresh pages and a new room, so one case's texts cannot mix with
        // the next; result 2 and result 1 give the two texts.
        RecordingPages fresh;
        MeadowRoom other(fresh, connection);
        MtRoomLoginAck answer;
        answer.result = c.result;
        other.OnLoginAnswer(answer);
        EXPECT_EQ(fresh.results, std::vector<std::string>{Cp(c.text)});
    }

    // Entered MT3 (not on air at 10:00): the welcome, the frozen chat, the head-count, no administrator.
    room.OnEnterRequest("=NULL=&MT3");
    MtRoomLoginAck frozen = Entered(7);
    // chatAllowed 0 adds the second administrator line, about chat being frozen.
    frozen.chatAllowed = 0;
    room.OnLoginAnswer(frozen);
    EXPECT_TRUE(pages.results.empty());
    // The head count is shown as the number, a space and the unit.
    EXPECT_EQ(pages.headCount, Cp("7 명"));
    ASSERT_EQ(pages.adminLines.size(), 2U);
    EXPECT_EQ(pages.adminLines[0], Cp("\"별밤\" 초원톡에 입장하였습니다."));
    EXPECT_EQ(pages.adminLines[1], Cp("현재 관리자님께서 잠시 채팅 금지를 내리셨습니다."));
    EXPECT_EQ(pages.notices, std::vector<std::string>{Cp("<center>[별밤]<br>초원에 오신걸 환영 합니다.</center>")});
    // The listener does not administer MT3, so the pages are not marked.
    EXPECT_EQ(pages.admin, 0);
    EXPECT_FALSE(room.IsAdministrator());
    EXPECT_EQ(room.BroadcastStartMinute(), 1440) << "a midnight start never warns the same day";
}

TEST_F(MeadowRoomTest, AProgrammeOnAirKeepsItsRoomShut)
{
    // 9:30 lies inside MT1's 09:00 to 11:00 slot, so the stay ends with the result and no welcome
    // lines.
    platform.clock.SetLocalTime({2026, 12, 13, 9, 30, 0});
    room.OnEnterRequest("=NULL=&MT1");
    room.OnLoginAnswer(Entered());
    EXPECT_EQ(pages.results, std::vector<std::string>{Cp("현재 방송중인 방에는 입장하실 수 없습니다.")});
    EXPECT_TRUE(pages.adminLines.empty());
}

TEST_F(MeadowRoomTest, AnAdministratorsRoomLoadsItsWordsAndFriendsAndMarksThePages)
{
    // At 11:30 the slot is over, so the entry succeeds.
    platform.clock.SetLocalTime({2026, 12, 13, 11, 30, 0});
    room.OnEnterRequest("=NULL=&MT1");
    room.OnLoginAnswer(Entered());
    EXPECT_TRUE(pages.results.empty());
    // The room's word list address comes from the channel list and is loaded through the pages.
    EXPECT_EQ(pages.wordLists, std::vector<std::string>{"http://127.0.0.1:18080/words/mt1.txt"});
    EXPECT_EQ(room.FriendIds(), std::vector<std::string>{"lee"});
    EXPECT_EQ(pages.admin, 1) << "the first entry of the room names the listener, whatever the case";
    // The start minute is today's 09:00, 540, even though it has passed.
    EXPECT_EQ(room.BroadcastStartMinute(), 9 * 60);
    ASSERT_FALSE(pages.timers.empty());
    EXPECT_EQ(pages.timers.back(), (std::pair<std::uint32_t, std::uint32_t>{64, 30000}));
}

TEST_F(MeadowRoomTest, LinesAndNoticesShowWithTheirRolesAndTexts)
{
    room.OnEnterRequest("=NULL=&MT1");
    MtChatLine line;
    line.sender.id = "lee";
    line.line.lineMarkup = "hi";
    room.OnChatLine(line);
    // The seat is still -1, so the line is dropped.
    EXPECT_TRUE(pages.lines.empty()) << "without a seat nothing shows";

    connection.seat = 3;
    platform.clock.SetLocalTime({2026, 12, 13, 11, 30, 0});
    room.OnLoginAnswer(Entered());
    const struct {
        const char* sender;
        int adminFlag;
        int role;
    } cases[] = {{"DEMO", 0, -1}, {"lee", 0, 1}, {"park", 1, 0}};
    for (const auto& c : cases) {
        line.sender.id = c.sender;
        line.line.adminFlag = c.adminFlag;
        room.OnChatLine(line);
    }
    ASSERT_EQ(pages.lines.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pages.lines[i].role, cases[i].role) << cases[i].sender;
        EXPECT_EQ(pages.toNotices[i], cases[i].adminFlag == 1) << cases[i].sender;
    }

    pages.adminLines.clear();
    MtMemberNotify notice;
    notice.member.id = "kim";
    notice.member.text3 = Cp("김");
    notice.headCount = 9;
    // Kind 1 gives the entering text and kind 0 the leaving text, each as name (id). Kind 2 gives
    // the name and id part alone, and each notice also updates the head count.
    for (const int kind : {1, 0, 2}) {
        notice.kind = kind;
        room.OnMemberNotify(notice);
    }
    EXPECT_EQ(pages.adminLines, (std::vector<std::string>{Cp("김 (kim)님이 입장하였습니다."),
                                                          Cp("김 (kim)님이 퇴장하였습니다."), Cp("김 (kim)님이")}));
    EXPECT_EQ(pages.headCount, Cp("9 명"));

    // A name is shown as the text it is, never as markup of the line.
    notice.kind = 1;
    // Both the name and the id are HTML-escaped: <, >, &, " and ' become entities.
    notice.member.text3 = "<img src=x onerror=alert(1)>";
    notice.member.id = "a&\"b'";
    room.OnMemberNotify(notice);
    EXPECT_EQ(pages.adminLines.back(),
              Cp("&lt;img src=x onerror=alert(1)&gt; (a&amp;&quot;b&#39;)님이 입장하였습니다."));
}

TEST_F(MeadowRoomTest, AdministratorCommandsGoOutAndComeInAsTheirTexts)
{
    connection.seat = 3;
    // The listener's own id in another case is refused with a box and no command.
    room.OnMuteRequest("Demo&nick");
    EXPECT_EQ(pages.boxes, std::vector<std::string>{Cp("본인을 벙어리로 만들수는 없습니다!!!")});
    // With no answer set, AskMuteId keeps the offered id, so lee goes out with op 3.
    room.OnMuteRequest("lee&이");
    // A 32-character id comes back from AskMuteId and goes out as an empty id.
    pages.muteAnswer = std::string(32, 'x');
    room.OnMuteRequest("park&박");
    // The freeze question answered Yes sends op 1, and answered No sends op 2.
    room.OnFreezeRequest();
    pages.answerYes = false;
    room.OnFreezeRequest();
    EXPECT_EQ(connection.commands, (std::vector<std::string>{"3:lee", "3:", "1:", "2:"}))
        << "an id too long for the record goes as an empty one";

    pages.adminLines.clear();
    MtAdminCommand command;
    // Incoming ops 1 and 2 each show their own text. Op 3 shows the target's name and id, or the
    // mute notice when the target is the listener.
    for (const int op : {1, 2}) {
        command.op = op;
        room.OnAdminCommand(command);
    }
    command.op = 3;
    command.target.id = "lee";
    command.target.text3 = Cp("이");
    room.OnAdminCommand(command);
    command.target.id = "DEMO";
    room.OnAdminCommand(command);
    EXPECT_EQ(pages.adminLines,
              (std::vector<std::string>{
                  Cp("관리자님께서 잠시 전체 채팅 금지를 하셨습니다.<br>잠시후 초원장께서 해제후 이용 가능 합니다."),
                  Cp("관리자님께서 채팅 금지를 해제하셨습니다."), Cp("이(lee)님께서 벙어리가 되었습니다."),
                  Cp("관리자가 벙어리로 만들었습니다.\n15분간 벙어리 상태 입니다.")}));
}

TEST_F(MeadowRoomTest, TheRoomClosesWhenItsProgrammeStarts)
{
    const struct {
        int start;
        int now;
        int second;
        std::optional<std::uint32_t> delay;
    } cases[] = {
        {540, 536, 0, std::nullopt}, {540, 537, 30, 3 * 60000 + 30 - 60}, {540, 539, 0, 60000 - 60},
        {540, 540, 0, std::nullopt}, {1440, 1439, 0, 60000 - 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BroadcastSchedule::ClosingDelayMs(c.start, c.now, c.second), c.delay) << c.now;
    }

    // At 8:40 the broadcast timer does nothing. At 8:58 it shows the warning and starts the
    // closing timer, and that timer's firing ends the stay with the result.
    platform.clock.SetLocalTime({2026, 12, 13, 8, 40, 0});
    room.OnEnterRequest("=NULL=&MT1");
    room.OnLoginAnswer(Entered());
    ASSERT_EQ(room.BroadcastStartMinute(), 540);
    room.OnTimer(MeadowRoom::kTimerBroadcast);
    EXPECT_TRUE(pages.results.empty());
    platform.clock.SetLocalTime({2026, 12, 13, 8, 58, 0});
    room.OnTimer(MeadowRoom::kTimerBroadcast);
    EXPECT_EQ(pages.adminLines.back(), Cp("잠시후 방송 시작으로 인해 퇴장될 예정입니다..<br>양해 부탁 드립니다 (--)(__)"));
    EXPECT_EQ(pages.timers.back().first, MeadowRoom::kTimerClosing);
    room.OnTimer(MeadowRoom::kTimerClosing);
    EXPECT_EQ(pages.results, std::vector<std::string>{Cp("방송이 시작되어\n초원에서 퇴장되었습니다.")});
}

TEST_F(MeadowRoomTest, InvitationsNeedARoomAndTheIntroListsTheListenersProgrammes)
{
    g_descriptor.Set("onmt.mtinviteurl", "http://127.0.0.1:18080/chat/invite.html");
    // Without a room there is no invitation address, and the box asks the listener to enter first.
    EXPECT_FALSE(room.InviteAddress().has_value());
    EXPECT_EQ(pages.boxes, std::vector<std::string>{Cp("먼저 초원톡에 입장해 주세요")});
    room.OnEnterRequest("=NULL=&MT1");
    connection.seat = 3;
    // With a room and a seat, the address is the descriptor's entry plus prgID.
    EXPECT_EQ(room.InviteAddress(), "http://127.0.0.1:18080/chat/invite.html?prgID=MT1");

    std::string programmes;
    // Nine programmes are listed to go past the row limit.
    for (int i = 1; i <= 9; ++i) {
        programmes += "P" + std::to_string(i) + ";프로그램" + std::to_string(i) + "\n";
    }
    // The fake answers only this exact address, including the empty otpkey.
    AnswerAt(g_descriptor.Get("myvelo.mypgmlisturl") + "?userid=demo&uid=demo&otpkey=&userid=demo", programmes);
    // Counts are padded to four digits, but a longer number is kept whole. A programme without a
    // count shows 0000.
    Answer("mtalk.mancounturl", "P1;12;x\nP2;12345;x\n");
    g_serviceLists.FetchMyPrograms(g_session);
    g_serviceLists.FetchHeadCounts(g_session);
    const std::vector<MeadowRoom::IntroRow> rows = MeadowRoom::IntroRows();
    ASSERT_EQ(rows.size(), 8U) << "eight rows at the most";
    EXPECT_EQ(rows[0].title, Cp("    프로그램1"));
    EXPECT_EQ(rows[0].count, Cp("[ 0012명]"));
    EXPECT_EQ(rows[1].count, Cp("[ 12345명]"));
    EXPECT_EQ(rows[2].count, Cp("[ 0000명]"));
}

}  // namespace
