#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/LibQx/Qxclient/CMeadowRoomEvents.h"
#include "program/Tonlet/chat/CMeadowNickStrip.h"
#include "program/Tonlet/chat/MeadowRoom.h"
#include "program/Tonlet/chat/RoomPages.h"
#include "program/Tonlet/skin/CSkinDialog.h"

class CTonletWeb;
class RoomConnection;

// The chat window in the side panel's content area while the listener is in a room or entering one: the nickname
// box, the three local pages (what the listener types, the administrators' notices, the conversation), the
// pickers, and the stay in the room with its link. The pages call the program through their requests; the program
// calls the pages' functions with typed arguments.
class CMeadowChatDlg : public CSkinDialog, public RoomPages, public CMeadowRoomEvents {
public:
    static constexpr int kWindowNumber = 58;
    static constexpr int kSend = 5733;
    static constexpr int kColour = 5734;
    static constexpr int kEmoticon = 5735;
    static constexpr int kClear = 5736;
    static constexpr int kInvite = 5737;
    static constexpr int kNickField = 5740;
    static constexpr int kMessageField = 5741;
    static constexpr int kHeadCount = 5744;
    static constexpr int kNickStrip = 5745;
    static constexpr int kNickEmoticonSelect = 5746;
    static constexpr int kOut = 5747;
    // The nickname box's control id.
    static constexpr int kNickEdit = 5740;
    static constexpr std::size_t kNickBytes = 30;

    static constexpr std::uint32_t kMsgEnterRoom = 0x80D3;
    static constexpr std::uint32_t kMsgLeave = 0x80DA;  // to the side panel
    static constexpr std::uint32_t kMsgResultText = 0x80DB;
    static constexpr std::uint32_t kMsgSendLine = 0x80DC;
    static constexpr std::uint32_t kMsgMute = 0x80D6;
    static constexpr std::uint32_t kMsgFreeze = 0x80D7;
    static constexpr std::uint32_t kMsgAddFriend = 0x80CE;
    static constexpr std::uint32_t kMsgGiveGift = 0x80CF;
    static constexpr std::uint32_t kMsgWriteMemo = 0x80D0;
    // To the main window, which opens its gift and memo windows.
    static constexpr std::uint32_t kMsgOpenGift = 0x80BC;
    static constexpr std::uint32_t kMsgOpenMemo = 0x80A0;
    static constexpr std::uint32_t kTimerSendGate = 63;
    static constexpr std::uint32_t kSendGateMs = 1000;
    // The skin pack that holds the pages and their emoticons.
    static constexpr const char* kPagesPack = "emoticon";

    explicit CMeadowChatDlg(RoomConnection& connection);
    ~CMeadowChatDlg() override;

    // Makes the window on the side panel at the rectangle, its pages loading; false when its skin cannot be loaded.
    bool Open(platform::WindowHandle sidePanel, const platform::Rect& bounds);
    void Place(const platform::Rect& bounds);
    // Inside one of its own boxes: destroying it now would pull the window from under the box.
    bool Busy() const { return m_modalDepth > 0; }
    // The side panel could not end the stay while a box was open: the window asks again once its boxes are closed.
    void LeaveWhenFree() { m_leavePending = true; }

    MeadowRoom& Room() { return m_room; }
    int NickEmoticon() const { return m_nickEmoticon; }
    const std::string& FontColour() const { return m_fontColour; }
    CMeadowNickStrip& NickStrip() { return m_strip; }
    CTonletWeb* InputView() const { return m_input.get(); }
    CTonletWeb* NoticeView() const { return m_notice.get(); }
    CTonletWeb* ChatView() const { return m_chat.get(); }
    platform::Control* NickBox() const { return m_nick.get(); }

    void SendMsg(const Line& line, bool toNotice) override;
    void SendMsgAdmin(const std::string& text, const std::string& colour, int flag,
                      const std::string& roomName) override;
    void NoticeMsg(const std::string& text, const std::string& colour, int flag) override;
    void SetAdmin(int on) override;
    void ShowHeadCount(const std::string& text) override;
    void ShowChatMessage(const std::string& text) override;
    bool AskChat(const std::string& text) override;
    void EndWithResult(const std::string& text) override;
    void Leave() override;
    void StartTimer(std::uint32_t id, std::uint32_t ms) override;
    void StopTimer(std::uint32_t id) override;
    void LoadWordList(const std::string& address) override;
    bool AskMuteId(std::string& id) override;

    void OnRoomLoginAnswer(const MtRoomLoginAck& answer) override;
    void OnChatLine(const MtChatLine& line) override;
    void OnMemberNotify(const MtMemberNotify& notice) override;
    void OnRoomText(const MtRoomText& text) override;
    void OnAdminCommand(const MtAdminCommand& command) override;
    void OnRoomClosed() override;

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    // Counts the window's own boxes, so the side panel does not destroy it while one is open.
    class ModalScope {
    public:
        explicit ModalScope(CMeadowChatDlg& dialog) : m_dialog(dialog) { ++m_dialog.m_modalDepth; }
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        CMeadowChatDlg& m_dialog;
    };

    platform::Rect ElementRect(int element) const;
    bool CreateNickBox();
    std::unique_ptr<CTonletWeb> CreatePage(const platform::Rect& bounds, const char* file);
    void ShowHeadCountLabel();
    void OnSkinButton(int element);
    void OnPageRequest(std::uint32_t msg, platform::WParam ticket);
    void OnSendRequest(const std::string& request);
    void SendChatLine(const std::string& nickname, const std::string& markup);
    void OnUserRequest(std::uint32_t msg, const std::string& request);
    void OnNickClicked();
    std::string NicknameToSend();
    void ChooseColour();
    void ChooseMessageEmoticon();
    void ChooseNickEmoticon();
    void Invite();
    void ShowNextResult();
    static void CallPage(CTonletWeb* view, const char* function, const std::vector<platform::PageArgument>& arguments);

    RoomConnection& m_connection;
    MeadowRoom m_room;
    platform::WindowHandle m_sidePanel = 0;
    std::unique_ptr<platform::Control> m_nick;
    std::unique_ptr<CTonletWeb> m_input;
    std::unique_ptr<CTonletWeb> m_notice;
    std::unique_ptr<CTonletWeb> m_chat;
    CMeadowNickStrip m_strip;
    int m_nickEmoticon = -1;
    std::string m_fontColour = "black";
    bool m_sendGateOpen = true;
    std::string m_lastSent;
    // The result texts on their way to the box that shows them before the stay ends.
    std::deque<std::string> m_results;
    int m_modalDepth = 0;
    bool m_leavePending = false;
};
