#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Lib/middle/CApiMidInst.h"
#include "program/LibQx/Qxclient/CMeadowRoomLink.h"
#include "program/LibQx/Qxclient/CQxLoginWnd.h"

class CApiMidPlexer;
class CMeadowTalkEvents;

// The chat service's hold on the network module: the module's main instance with the program's one window plexer
// (id 1, on the user-interface thread's loop), the two TCP settings the chat links connect with, the notification
// link on control 10 and the room link on control 11.
class CMeadowTalkService : public CApiMidInst {
public:
    enum { kPlexerId = 1, kNotifySettingKey = 1, kRoomSettingKey = 2 };

    struct Server {
        std::string address;
        int port = 0;
    };
    // Who logs in: the web login's listener.
    struct Identity {
        std::string userId;
        std::string displayName;
        std::string sessionKey;
    };
    // A number in [0, bound).
    using RandomBelow = std::function<int(int bound)>;

    CMeadowTalkService();
    ~CMeadowTalkService() override;

    // Declares the plexer, the settings and the notification link's control, then starts the plexer; false when
    // the module refused a step. Controls added after the start are never attached, so they come first.
    bool StartNetwork();
    CApiMidPlexer* Plexer() const { return m_plexer; }
    bool IsNetworkReady() const { return m_networkReady; }

    // Where the links' events go; null for nowhere.
    void Attach(CMeadowTalkEvents* events);
    // Picks a server of the list, never the one picked last when there are others, and connects the notification
    // link to it as the listener; nothing for an empty list.
    void ServerPick(const std::vector<Server>& list, const Identity& identity, const RandomBelow& random);
    // The entry a pick takes of a list of count entries: 0 for one, otherwise a random one other than the last.
    static int PickIndex(int count, int lastPicked, const RandomBelow& random);
    // Ends both links (the listener logged out); none comes back by itself until the next pick.
    void CloseLinks();
    // The links, then the module's plexers: the program ends.
    int CloseAll() override;
    bool IsLinked() const { return m_notify.IsLinked(); }
    // How often dropped links try again; 100 seconds unless a shorter wait is wanted (a test's).
    void SetReconnectPeriod(int periodMs);
    const CQxLoginWnd& NotifyLink() const { return m_notify; }
    // The chat window's room link.
    CMeadowRoomLink& RoomLink() { return m_room; }

    void OnPlexerStarted(int nPlexerID) override;
    // The program posts no application messages to itself.
    void OnMessage(int nPlexerID, CApiMidMessItem& clsMess) override;

private:
    void FillRecord(const Identity& identity);

    CApiMidPlexer* m_plexer = nullptr;
    bool m_networkReady = false;
    CQxLoginWnd m_notify;
    CMeadowRoomLink m_room{m_notify.Record()};
    int m_lastPicked = -1;
};
