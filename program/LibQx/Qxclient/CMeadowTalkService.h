#pragma once

#include "Lib/middle/CApiMidInst.h"

class CApiMidPlexer;

// The chat service's hold on the network module: the module's main instance with the program's one window plexer
// (id 1, on the user-interface thread's loop) and the two TCP settings the chat links connect with. The links
// register on it as the controls 10 and 11.
class CMeadowTalkService : public CApiMidInst {
public:
    enum { kPlexerId = 1, kNotifySettingKey = 1, kRoomSettingKey = 2 };

    CMeadowTalkService();
    ~CMeadowTalkService() override;

    // Declares the plexer and the settings and starts the plexer; false when the module refused a step.
    bool StartNetwork();
    CApiMidPlexer* Plexer() const { return m_plexer; }
    bool IsNetworkReady() const { return m_networkReady; }

    void OnPlexerStarted(int nPlexerID) override;
    // The program posts no application messages to itself.
    void OnMessage(int nPlexerID, CApiMidMessItem& clsMess) override;

private:
    CApiMidPlexer* m_plexer = nullptr;
    bool m_networkReady = false;
};
