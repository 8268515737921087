/*
 * Sets up the network module for the chat client and steers its two links. StartNetwork declares
 * plexer 1, two TCP settings and both links' controls, binds each link to its control and the
 * plexer, then starts the module. OnPlexerStarted, called back during that start, registers the
 * proxy thread, arms both reconnect timers and sets the ready flag that StartNetwork checks last.
 * ServerPick then chooses a server through PickIndex, fills the notification link's record and
 * connects. CloseLinks and CloseAll switch reconnecting off before closing.
 */
#include "program/LibQx/Qxclient/CMeadowTalkService.h"

#include "Lib/chat/ChatWire.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/middle/CApiMidPlexer.h"

CMeadowTalkService::CMeadowTalkService() = default;

CMeadowTalkService::~CMeadowTalkService() = default;

bool CMeadowTalkService::StartNetwork()
{
    Init(0, 0);
    CApiMidProxyInst* proxy = GetProxyInst();
    // A null plexer ends the start here, before any setting or control is declared.
    m_plexer = proxy->AddOneProxyInst(kPlexerId, 0);
    if (m_plexer == nullptr) {
        return false;
    }
    // Both links get the client defaults, stored under keys 1 and 2, which the AddTcpSockEvent
    // calls below name.
    for (const int key : {kNotifySettingKey, kRoomSettingKey}) {
        CApiTcpSetting setting = CApiTcpSetting::ClientDefaults();
        proxy->AddTcpSetting(kPlexerId, setting, key);
    }
    CApiMidTcpCtrl* notify = proxy->AddTcpSockEvent(kPlexerId, CQxLoginWnd::kCtrlId, &m_notify, 0, kNotifySettingKey);
    CApiMidTcpCtrl* room = proxy->AddTcpSockEvent(kPlexerId, CMeadowRoomLink::kCtrlId, &m_room, 0, kRoomSettingKey);
    // A null control is still bound; the link's Connect and Send then do nothing.
    m_notify.Bind(notify, m_plexer);
    m_room.Bind(room, m_plexer);
    // A window plexer starts on this thread, so its start is reported before StartMain returns.
    return notify != nullptr && room != nullptr && proxy->StartMain() != 0 && m_networkReady;
}

void CMeadowTalkService::OnPlexerStarted(int nPlexerID)
{
    // Only the chat plexer's start counts. The timers are armed here, after StartNetwork has bound
    // each link to the plexer.
    if (nPlexerID == kPlexerId) {
        GetProxyInst()->OnStartProxyThread(kPlexerId);
        m_notify.StartReconnectTimer();
        m_room.StartReconnectTimer();
        m_networkReady = true;
    }
}

void CMeadowTalkService::OnMessage(int, CApiMidMessItem&)
{
}

void CMeadowTalkService::SetReconnectPeriod(int periodMs)
{
    // Each link replaces its running timer with one of the new period.
    m_notify.StartReconnectTimer(periodMs);
    m_room.StartReconnectTimer(periodMs);
}

void CMeadowTalkService::Attach(CMeadowTalkEvents* events)
{
    // Only the notification link reports to the events.
    m_notify.SetEvents(events);
}

void CMeadowTalkService::ServerPick(const std::vector<Server>& list, const Identity& identity,
                                    const RandomBelow& random)
{
    const int count = static_cast<int>(list.size());
    // An empty list leaves the last pick and the record untouched.
    if (count == 0) {
        return;
    }
    // Example: with 3 servers and last pick 1, draws of 1 and then 2 give 2. The pick is stored so
    // that the next call avoids it.
    const int picked = PickIndex(count, m_lastPicked, random);
    m_lastPicked = picked;
    // The record is filled before connecting, because the login sent on connect carries it.
    FillRecord(identity);
    const Server& server = list[static_cast<std::size_t>(picked)];
    m_notify.ConnectTo(server.address, server.port);
}

int CMeadowTalkService::PickIndex(int count, int lastPicked, const RandomBelow& random)
{
    // A lone server is taken again. With count 1 and lastPicked 0, the loop below could never find
    // another.
    if (count <= 1) {
        return 0;
    }
    // Draws again until the pick differs from the last. With lastPicked -1 (no pick yet), the
    // first draw stands.
    int picked = random(count);
    while (picked == lastPicked) {
        picked = random(count);
    }
    return picked;
}

// An id too long for the record's field goes as an empty one.
void CMeadowTalkService::FillRecord(const Identity& identity)
{
    UserRecord& record = m_notify.Record();
    record.id = identity.userId.size() <= ChatWire::enMaxIdBytes ? identity.userId : std::string();
    record.text1 = "CHAT";
    record.text2 = "NICK";
    record.text3 = identity.displayName;
    record.sessionKey = identity.sessionKey;
}

void CMeadowTalkService::CloseLinks()
{
    // Reconnecting is switched off before each close, so the next timer tick finds a closed link
    // it may not restart.
    m_notify.SetReconnectAllowed(false);
    m_notify.Close();
    m_room.SetReconnectAllowed(false);
    m_room.Stop();
}

int CMeadowTalkService::CloseAll()
{
    CloseLinks();
    // The links close first, then the base closes the module's plexers, and its result is
    // returned.
    return CApiMidInst::CloseAll();
}
