/*
 * Owns the side panel's intro and chat windows, at most one of each. It keeps the chat service's
 * room link attached to the chat window for as long as that window lives. EnsureChat makes the
 * chat window on first need: it connects the notification link first and attaches the room link
 * only after the window has opened. CloseChat and the destructor detach the link before the window
 * is destroyed. Entering a room closes the intro, and leaving opens it again only once the chat
 * window is really closed.
 */
#include "program/Tonlet/chat/MeadowChatWindows.h"

#include "program/LibQx/Qxclient/CMeadowRoomLink.h"
#include "program/LibQx/Qxclient/CMeadowTalkService.h"
#include "program/Tonlet/chat/CMeadowChatDlg.h"
#include "program/Tonlet/chat/CMeadowIntroDlg.h"
#include "program/Tonlet/chat/ChatLink.h"
#include "program/Tonlet/chat/MeadowRoomConnection.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"

MeadowChatWindows::MeadowChatWindows(ChatLink& link) : m_link(link) {}

MeadowChatWindows::~MeadowChatWindows()
{
    // The intro goes first, and the room link is detached before the chat window it points to is
    // destroyed.
    m_intro.reset();
    DetachRoomLink();
    m_chat.reset();
}

// The chat service may have ended first, at the program's exit, and closed its links itself.
void MeadowChatWindows::DetachRoomLink()
{
    // Detaches only while a chat window exists and the service still holds the same room link that
    // was attached.
    if (m_chat && g_meadowTalk != nullptr && m_roomLink == &g_meadowTalk->RoomLink()) {
        m_roomLink->Detach();
    }
}

void MeadowChatWindows::OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    m_intro = std::make_unique<CMeadowIntroDlg>();
    if (!m_intro->Open(sidePanel, bounds)) {
        // A window that failed to open is not kept, so ShowsIntro stays false.
        m_intro.reset();
    }
}

void MeadowChatWindows::CloseIntroAndChat()
{
    m_intro.reset();
    CloseChat();
}

bool MeadowChatWindows::CloseChat()
{
    if (!m_chat) {
        return true;
    }
    if (m_chat->Busy()) {
        // A busy chat window is kept and told to leave once it is free; the false result tells the
        // caller that nothing has closed yet.
        m_chat->LeaveWhenFree();
        return false;
    }
    DetachRoomLink();
    m_chat.reset();
    return true;
}

void MeadowChatWindows::Place(const platform::Rect& bounds)
{
    if (m_intro) {
        m_intro->Place(bounds);
    }
    if (m_chat) {
        m_chat->Place(bounds);
    }
}

void MeadowChatWindows::EnterRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds,
                                  const std::string& request)
{
    m_intro.reset();
    if (EnsureChat(sidePanel, bounds)) {
        // Posted rather than sent, so the chat window handles the entry after this call returns.
        g_platform->loop->PostMessage(m_chat->Handle(), CMeadowChatDlg::kMsgEnterRoom, g_linkTexts.Keep(request), 0);
    }
}

bool MeadowChatWindows::EnsureChat(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    if (m_chat) {
        return true;
    }
    if (g_meadowTalk == nullptr) {
        return false;
    }
    // The room's server knows the listener through the notification link's login.
    if (!m_link.IsChatConnected()) {
        m_link.ConnectChat(true);
    }
    m_roomLink = &g_meadowTalk->RoomLink();
    m_connection = std::make_unique<MeadowRoomConnection>(*m_roomLink);
    auto chat = std::make_unique<CMeadowChatDlg>(*m_connection);
    if (!chat->Open(sidePanel, bounds)) {
        // On failure the new window is dropped and m_chat stays empty, so the next call tries
        // again.
        return false;
    }
    m_chat = std::move(chat);
    // Attached only after Open succeeded; the room state is then reset for the new window.
    m_roomLink->Attach(m_chat.get());
    m_roomLink->ResetRoom();
    return true;
}

void MeadowChatWindows::LeaveRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    if (CloseChat()) {
        // While the chat window is busy, no intro opens now.
        OpenIntro(sidePanel, bounds);
    }
}
