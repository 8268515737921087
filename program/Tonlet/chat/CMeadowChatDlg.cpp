/*
 * Runs a room's chat window. It builds a skinned window holding a nickname edit box, three local
 * web pages and the nickname emoticon strip, then routes skin buttons, page requests, timers and
 * room-link events. Page requests arrive as posted messages carrying a ticket, which
 * g_linkTexts.Take trades for the text in g_lastLinkText. Send requests pass PublishChecks before
 * going out through the RoomConnection; other requests go to MeadowRoom, to popups or to the main
 * window. MeadowRoom answers through the RoomPages overrides, which call page functions or open
 * boxes, each box under a ModalScope so that a pending leave waits until m_modalDepth is back to
 * zero.
 */
#include "program/Tonlet/chat/CMeadowChatDlg.h"

#include "Lib/chat/MtChatSend.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "program/Tonlet/chat/CMeadowPickerDlg.h"
#include "program/Tonlet/chat/CMuteDlg.h"
#include "program/Tonlet/chat/ChatPageRequest.h"
#include "program/Tonlet/chat/RoomConnection.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/PublishChecks.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CTonletWeb.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/PagePopups.h"

namespace {

// Widens the message page to the left of its skin element. Open moves x left by 20 and adds 20 to
// the width, so the right edge stays where the skin put it.
constexpr int kInputLeftShift = 20;
// The notice and chat pages take fixed rectangles in window coordinates instead of skin elements.
constexpr platform::Rect kNoticeBounds{2, 28, 317, 42};
constexpr platform::Rect kChatBounds{2, 78, 317, 221};
// The head-count's own dark blue, on the skin's field.
constexpr std::uint32_t kHeadCountColour = 0x616194;
// SetButtonFont takes tenths of a point, so 85 gives an 8.5 point face.
constexpr int kHeadCountTenthsOfPoint = 85;
constexpr int kNickPixels = 12;
// The local pages share a web process of their own, away from the service's pages.
constexpr const char* kPagesProcess = "chat";

// Joins with '?' when the address has none and with '&' otherwise. For example, "a/b" with "x=1"
// gives "a/b?x=1", and "a/b?y=2" gives "a/b?y=2&x=1".
std::string WithQuery(const std::string& address, const std::string& query)
{
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

// The nickname goes on the wire as one line.
std::string WithoutControlCharacters(const std::string& text)
{
    std::string kept;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Drops bytes below 0x20 and 0x7F, and keeps every byte from 0x80 up, so multibyte text
        // passes through whole. For example, "ab\ncd" becomes "abcd".
        if (byte >= 0x20 && byte != 0x7F) {
            kept += c;
        }
    }
    return kept;
}

}  // namespace

// Only the outermost scope, the one that takes the depth to zero, acts on a leave that
// LeaveWhenFree set while boxes were open. The flag is cleared before Leave runs, so the leave is
// asked for once.
CMeadowChatDlg::ModalScope::~ModalScope()
{
    if (--m_dialog.m_modalDepth == 0 && m_dialog.m_leavePending) {
        m_dialog.m_leavePending = false;
        m_dialog.Leave();
    }
}

// m_room gets this window as its pages along with the shared connection. Both hold the connection
// by reference, so it has to outlive the window.
CMeadowChatDlg::CMeadowChatDlg(RoomConnection& connection) : m_connection(connection), m_room(*this, connection)
{
}

CMeadowChatDlg::~CMeadowChatDlg() = default;

// Order matters here: the skin must be applied before ElementRect can read the rectangles for the
// nickname box, message page and strip, and the window is shown only after its children exist.
// Open returns false only when Create or ApplySkin fails. A page or nickname box that fails is
// left null, and CallPage skips it later.
bool CMeadowChatDlg::Open(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    m_sidePanel = sidePanel;
    platform::WindowOptions options;
    options.parent = sidePanel;
    options.child = true;
    options.bounds = bounds;
    if (!Create(options) ||
        !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup, SkinManager::kTransparentGreen)) {
        return false;
    }
    SetDraggable(false);
    SetHandCursor(true);
    CreateNickBox();
    platform::Rect input = ElementRect(kMessageField);
    input.x -= kInputLeftShift;
    input.width += kInputLeftShift;
    m_input = CreatePage(input, "inputdiv.html");
    m_notice = CreatePage(kNoticeBounds, "admin.html");
    m_chat = CreatePage(kChatBounds, "chat.html");
    ShowHeadCountLabel();
    if (m_strip.Open(Handle(), ElementRect(kNickStrip))) {
        // A saved value above 0 is used as the index; 0 or below becomes -1, which Mark shows as
        // "none".
        m_nickEmoticon = g_settings.m_userChatEmoticon > 0 ? g_settings.m_userChatEmoticon : -1;
        m_strip.Mark(m_nickEmoticon);
    }
    // An empty saved colour keeps the member's default of "black".
    if (!g_settings.m_userFontColor.empty()) {
        m_fontColour = g_settings.m_userFontColor;
    }
    GetWindow()->Show(true);
    return true;
}

// Moves the window to the rectangle's corner but keeps the window's own size; the given width and
// height are ignored.
void CMeadowChatDlg::Place(const platform::Rect& bounds)
{
    if (GetWindow() != nullptr) {
        const platform::Rect own = GetWindow()->Bounds();
        GetWindow()->SetBounds({bounds.x, bounds.y, own.width, own.height});
    }
}

// Reads from this window's skin number and ignores the success flag that GetElementRect returns.
platform::Rect CMeadowChatDlg::ElementRect(int element) const
{
    platform::Rect rect;
    g_skinManager.GetElementRect(element, rect, kWindowNumber);
    return rect;
}

bool CMeadowChatDlg::CreateNickBox()
{
    platform::ControlOptions options;
    // With no saved nickname, the box starts with the placeholder. OnNickClicked clears that
    // placeholder on a click, and NicknameToSend treats it as no nickname.
    options.text = g_settings.m_userChatName.empty() ? texts::kChatNickPlaceholder.Get() : g_settings.m_userChatName;
    options.byteLimit = kNickBytes;
    m_nick = g_platform->loop->CreateControl(Handle(), platform::ControlKind::Edit, kNickEdit, ElementRect(kNickField),
                                             options);
    if (!m_nick) {
        return false;
    }
    static const util::Cp949Literal kFace("돋움체");
    m_nick->SetFont({kFace.Get(), kNickPixels, false});
    m_nick->SetBackgroundColour(platform::Colour{255, 255, 255});
    return true;
}

// Each view accepts only the chat request names and addresses under the local pack's root, and it
// shares the "chat" process group. It returns null before any navigation if the view cannot be
// created.
std::unique_ptr<CTonletWeb> CMeadowChatDlg::CreatePage(const platform::Rect& bounds, const char* file)
{
    auto view = std::make_unique<CTonletWeb>(Handle());
    platform::WebViewOptions options;
    options.requestNames.assign(std::begin(CTonletWeb::kChatRequestNames), std::end(CTonletWeb::kChatRequestNames));
    options.allowedPrefixes = {platform::LocalPageAddress(kPagesPack, "")};
    options.processGroup = kPagesProcess;
    if (!view->Create(Handle(), bounds, options)) {
        return nullptr;
    }
    view->View()->Navigate(platform::LocalPageAddress(kPagesPack, file));
    return view;
}

// Passes the same colour for all three colour slots and starts the label at zero persons until
// ShowHeadCount replaces the text.
void CMeadowChatDlg::ShowHeadCountLabel()
{
    static const util::Cp949Literal kFace("돋움");
    g_skinManager.SetButtonFont(kHeadCount, kHeadCountTenthsOfPoint, kFace.Get(), kWindowNumber);
    g_skinManager.SetButtonColours(kHeadCount, kHeadCountColour, kHeadCountColour, kHeadCountColour, true,
                                   kWindowNumber);
    g_skinManager.SetButtonText(kHeadCount, "0 " + texts::kChatPersons.Get(), true, kWindowNumber);
}

// Static because it needs nothing from the window. It skips silently when the page was never
// created or has no view yet.
void CMeadowChatDlg::CallPage(CTonletWeb* view, const char* function,
                              const std::vector<platform::PageArgument>& arguments)
{
    if (view != nullptr && view->View() != nullptr) {
        view->View()->CallPageFunction(function, arguments);
    }
}

platform::LResult CMeadowChatDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case WM_SKIN_BUTTON:
        OnSkinButton(static_cast<int>(wParam));
        return 0;
    case platform::kMsgCommand:
        if (platform::CommandId(wParam) == kNickEdit && platform::CommandCode(wParam) == platform::kEnClick) {
            OnNickClicked();
        }
        return 0;
    case kMsgEnterRoom:
        // An unknown or already used ticket makes Take return false, and the request is dropped.
        // The text is copied out of g_lastLinkText before MeadowRoom runs.
        if (g_linkTexts.Take(wParam)) {
            const std::string request = g_lastLinkText;
            m_room.OnEnterRequest(request);
        }
        return 0;
    case kMsgResultText:
        ShowNextResult();
        return 0;
    case kMsgSendLine:
    case kMsgMute:
    case kMsgFreeze:
    case kMsgAddFriend:
    case kMsgGiveGift:
    case kMsgWriteMemo:
        // The pages' requests come from the views with the request in lParam; nothing else sends these.
        if (static_cast<std::uint32_t>(lParam) == msg) {
            OnPageRequest(msg, wParam);
        }
        return 0;
    case platform::kMsgTimer:
        // The send gate timer fires once: it is stopped on its first tick and reopens sending.
        // Every other timer id belongs to MeadowRoom, which started it through StartTimer.
        if (wParam == kTimerSendGate) {
            StopTimer(kTimerSendGate);
            m_sendGateOpen = true;
        } else {
            m_room.OnTimer(static_cast<std::uint32_t>(wParam));
        }
        return 0;
    default:
        return CSkinDialog::OnDialogMessage(msg, wParam, lParam);
    }
}

void CMeadowChatDlg::OnSkinButton(int element)
{
    switch (element) {
    case kSend:
        // The send button only calls the input page's sendToApp; the window sends nothing at this
        // point.
        CallPage(m_input.get(), "sendToApp", {});
        break;
    case kColour:
        ChooseColour();
        break;
    case kEmoticon:
        ChooseMessageEmoticon();
        break;
    case kClear:
        CallPage(m_chat.get(), "deleteAllDiv", {});
        break;
    case kInvite:
        Invite();
        break;
    case kNickEmoticonSelect:
        ChooseNickEmoticon();
        break;
    case kOut:
        Leave();
        break;
    default:
        break;
    }
}

void CMeadowChatDlg::OnNickClicked()
{
    // Clears the box only while it still holds the placeholder, so a nickname the user typed
    // survives later clicks.
    if (m_nick && m_nick->GetText() == texts::kChatNickPlaceholder.Get()) {
        m_nick->SetText({});
    }
}

void CMeadowChatDlg::OnPageRequest(std::uint32_t msg, platform::WParam ticket)
{
    // This is the same ticket trade as for kMsgEnterRoom. An unknown ticket ends the request;
    // otherwise the text is copied before the request is dispatched.
    if (!g_linkTexts.Take(ticket)) {
        return;
    }
    const std::string request = g_lastLinkText;
    if (msg == kMsgSendLine) {
        OnSendRequest(request);
    } else {
        OnUserRequest(msg, request);
    }
}

void CMeadowChatDlg::OnSendRequest(const std::string& request)
{
    const ChatPageRequest::Line line = ChatPageRequest::SplitLine(ChatPageRequest::Argument(request));
    // A seat below zero means the listener is not seated. The listener is told to enter first, and
    // nothing is checked or sent.
    if (m_connection.Seat() < 0) {
        ShowChatMessage(texts::kChatEnterFirst.Get());
        return;
    }
    // Read before the checks, so the cleaned nickname is saved to settings even when the line is
    // then refused.
    const std::string nickname = NicknameToSend();
    PublishChecks::ChatLine check;
    check.seated = true;
    check.markup = line.markup;
    check.plain = line.plain;
    // The gate state and the previous markup go to PublishChecks with the room's word list. If
    // there is a refusal, its text is shown and nothing is sent.
    check.gateOpen = m_sendGateOpen;
    check.lastSent = m_lastSent;
    if (const auto refusal = PublishChecks::CheckChatLine(check, g_serviceLists.ChatWords())) {
        ShowChatMessage(refusal->text);
        return;
    }
    SendChatLine(nickname, line.markup);
    // After a send, the markup becomes the last sent line and the gate closes; the timer reopens
    // it after kSendGateMs, 1000 ms.
    m_lastSent = line.markup;
    m_sendGateOpen = false;
    StartTimer(kTimerSendGate, kSendGateMs);
    // A refused line stays in the box for the listener to change; a sent one goes.
    CallPage(m_input.get(), "clearInput", {});
}

std::string CMeadowChatDlg::NicknameToSend()
{
    // The placeholder counts as no nickname and is not saved. Anything else, even empty, is
    // cleaned and saved; for example, "ab\tc" is sent and saved as "abc".
    const std::string nickname = m_nick ? WithoutControlCharacters(m_nick->GetText()) : std::string();
    if (nickname == texts::kChatNickPlaceholder.Get()) {
        return {};
    }
    g_settings.m_userChatName = nickname;
    return nickname;
}

void CMeadowChatDlg::SendChatLine(const std::string& nickname, const std::string& markup)
{
    MtChatSend line;
    line.displayName = g_userName;
    line.nickname = nickname;
    line.nickEmoticon = m_nickEmoticon;
    line.lineMarkup = markup;
    line.colourName = m_fontColour;
    line.adminFlag = m_room.IsAdministrator() ? 1 : 0;
    m_connection.SendToRoom(line);
}

void CMeadowChatDlg::OnUserRequest(std::uint32_t msg, const std::string& request)
{
    const std::string argument = ChatPageRequest::Argument(request);
    // Only the room's administrators have the tools, whatever a page asks for.
    if (msg == kMsgMute || msg == kMsgFreeze) {
        if (!m_room.IsAdministrator()) {
            return;
        }
        // Runs the room's handler under a scope, so a leave asked for while it works waits until
        // it returns.
        const ModalScope scope(*this);
        if (msg == kMsgMute) {
            m_room.OnMuteRequest(argument);
        } else {
            m_room.OnFreezeRequest();
        }
        return;
    }
    // The remaining requests name a user. Add-friend opens the friend page with this user, the
    // room key and the friend id, all form-encoded, and does nothing when there is no popup host.
    const ChatPageRequest::User user = ChatPageRequest::SplitUser(argument);
    if (msg == kMsgAddFriend) {
        PagePopups* popups = CWebPanel::Popups();
        if (popups == nullptr) {
            return;
        }
        const std::string address =
            WithQuery(g_descriptor.Get("friend.addfriendurl"), "userid=" + FormEncode(g_userId) + "&programID=" +
                                                                   FormEncode(m_room.RoomKey()) +
                                                                   "&friendID=" + FormEncode(user.id));
        const ModalScope scope(*this);
        popups->OpenPagePopup(Handle(), "popA", texts::kChatAddFriendTitle.Get(), address);
        return;
    }
    // Gift and memo requests go to the main window as a new ticket holding the receiver and the
    // room. Any message here other than kMsgGiveGift opens the memo window.
    g_lastLinkText = "receiver=" + FormEncode(user.id) + "&progid=" + FormEncode(m_room.RoomKey());
    g_platform->loop->PostMessage(g_hwndMain, msg == kMsgGiveGift ? kMsgOpenGift : kMsgOpenMemo,
                                  g_linkTexts.Keep(g_lastLinkText), 0);
}

void CMeadowChatDlg::ChooseColour()
{
    const ModalScope scope(*this);
    CMeadowPickerDlg picker(CMeadowPickerDlg::Kind::Colour);
    const int choice = picker.Pick(Handle());
    // Only a choice of 0 or more changes the colour. The chosen name is kept for sending and also
    // saved to settings.
    if (choice >= 0) {
        m_fontColour = CMeadowPickerDlg::ColourName(choice);
        g_settings.m_userFontColor = m_fontColour;
    }
}

void CMeadowChatDlg::ChooseMessageEmoticon()
{
    const ModalScope scope(*this);
    CMeadowPickerDlg picker(CMeadowPickerDlg::Kind::Emoticon);
    const int choice = picker.Pick(Handle());
    // Only indices of 0 or more are inserted into the input page.
    if (choice >= 0) {
        CallPage(m_input.get(), "addEmoticon", {std::int64_t{choice}});
    }
}

void CMeadowChatDlg::ChooseNickEmoticon()
{
    const ModalScope scope(*this);
    CMeadowPickerDlg picker(CMeadowPickerDlg::Kind::Emoticon);
    const int choice = picker.Pick(Handle());
    // Every choice except kCancelled is stored, including the delete element's kNoEmoticon. Mark
    // shows "none" for any index outside 0 to 11.
    if (choice != CMeadowPickerDlg::kCancelled) {
        m_nickEmoticon = choice;
        m_strip.Mark(choice);
    }
}

void CMeadowChatDlg::Invite()
{
    const std::optional<std::string> address = m_room.InviteAddress();
    PagePopups* popups = CWebPanel::Popups();
    // One invitation page at a time: the popup is modal, so a second press waits for it.
    if (!address || popups == nullptr || Busy()) {
        return;
    }
    const ModalScope scope(*this);
    popups->OpenPagePopup(Handle(), "popC", texts::kChatInviteTitle.Get(), *address);
}

void CMeadowChatDlg::SendMsg(const Line& line, bool toNotice)
{
    // The page function takes the fields in this fixed order, with the integers passed as 64-bit
    // arguments.
    CallPage(toNotice ? m_notice.get() : m_chat.get(), "sendMsg",
             {line.senderId, line.displayName, std::int64_t{line.nickEmoticon}, line.nickname,
              std::int64_t{line.role}, std::int64_t{line.extra}, line.markup, line.colour});
}

void CMeadowChatDlg::SendMsgAdmin(const std::string& text, const std::string& colour, int flag,
                                  const std::string& roomName)
{
    CallPage(m_chat.get(), "sendMsgAdmin", {text, colour, std::int64_t{flag}, roomName});
}

void CMeadowChatDlg::NoticeMsg(const std::string& text, const std::string& colour, int flag)
{
    CallPage(m_notice.get(), "noticeMsg", {text, colour, std::int64_t{flag}});
}

void CMeadowChatDlg::SetAdmin(int on)
{
    // Both display pages get the administrator flag; the input page does not.
    CallPage(m_chat.get(), "setAdmin", {std::int64_t{on}});
    CallPage(m_notice.get(), "setAdmin", {std::int64_t{on}});
}

void CMeadowChatDlg::ShowHeadCount(const std::string& text)
{
    g_skinManager.SetButtonText(kHeadCount, text, true, kWindowNumber);
    if (GetWindow() != nullptr) {
        // Invalidates so that the new head-count text is painted.
        GetWindow()->Invalidate();
    }
}

void CMeadowChatDlg::ShowChatMessage(const std::string& text)
{
    const ModalScope scope(*this);
    ShowMessageAs(Handle(), text, texts::kChatCaption.Get(), platform::MessageBoxButtons::Ok);
}

bool CMeadowChatDlg::AskChat(const std::string& text)
{
    const ModalScope scope(*this);
    // True only when the user answers Yes.
    return ShowMessageAs(Handle(), text, texts::kChatCaption.Get(), platform::MessageBoxButtons::YesNo) ==
           platform::MessageBoxResult::Yes;
}

// The text shows once the current message is done, and the stay ends after the listener has read it.
void CMeadowChatDlg::EndWithResult(const std::string& text)
{
    // Queued and posted, so the box opens from the message loop rather than inside the caller.
    // Each post shows exactly one queued text.
    m_results.push_back(text);
    g_platform->loop->PostMessage(Handle(), kMsgResultText, 0, 0);
}

void CMeadowChatDlg::ShowNextResult()
{
    // An empty queue does nothing. Otherwise the oldest text is shown, and once that box has
    // closed, the side panel is asked to end the stay.
    if (m_results.empty()) {
        return;
    }
    const std::string text = m_results.front();
    m_results.pop_front();
    ShowChatMessage(text);
    Leave();
}

void CMeadowChatDlg::Leave()
{
    // Only posts to the side panel, which does the destroying, so this window stays alive until
    // the current handler returns.
    g_platform->loop->PostMessage(m_sidePanel, kMsgLeave, 0, 0);
}

void CMeadowChatDlg::LoadWordList(const std::string& address)
{
    g_serviceLists.LoadRoomWordList(g_session, address);
}

void CMeadowChatDlg::StartTimer(std::uint32_t id, std::uint32_t ms)
{
    // Timers are set on this window, so their ticks come back to OnDialogMessage as kMsgTimer.
    g_platform->loop->SetTimer(Handle(), id, ms);
}

void CMeadowChatDlg::StopTimer(std::uint32_t id)
{
    g_platform->loop->KillTimer(Handle(), id);
}

bool CMeadowChatDlg::AskMuteId(std::string& id)
{
    const ModalScope scope(*this);
    const std::optional<std::string> answer = CMuteDlg::Ask(Handle(), id);
    // A cancelled box leaves id untouched; otherwise the answer replaces it.
    if (!answer) {
        return false;
    }
    id = *answer;
    return true;
}

void CMeadowChatDlg::OnRoomLoginAnswer(const MtRoomLoginAck& answer)
{
    if (answer.result == MtRoomLoginAck::enEntered) {
        // Entering a room clears the last sent line, so the checks start fresh in the new room.
        m_lastSent.clear();
    }
    m_room.OnLoginAnswer(answer);
}

void CMeadowChatDlg::OnChatLine(const MtChatLine& line)
{
    m_room.OnChatLine(line);
}

void CMeadowChatDlg::OnMemberNotify(const MtMemberNotify& notice)
{
    m_room.OnMemberNotify(notice);
}

// The room's texts are not shown.
void CMeadowChatDlg::OnRoomText(const MtRoomText&) {}

void CMeadowChatDlg::OnAdminCommand(const MtAdminCommand& command)
{
    m_room.OnAdminCommand(command);
}

// The link comes back by itself while the window is attached.
void CMeadowChatDlg::OnRoomClosed() {}
