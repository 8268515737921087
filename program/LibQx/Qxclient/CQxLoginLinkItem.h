#pragma once

#include <string>

// Where a chat link stands: its connection, the server it talks to and how far its login has come.
class CQxLoginLinkItem {
public:
    enum State {
        enStateNew = 0,
        enStateTryConnect = 1,
        enStateLoginSent = 2,
        enStateLinked = 4,
        enStateClosed = 5,
    };

    void* m_hConn = nullptr;  // the network module's connection handle; null without one
    std::string m_strAddress;
    int m_nPort = 0;
    bool m_bLoggedIn = false;  // a login answer was accepted: the next login on this server is a relogin
    int m_nAttempts = 0;
    int m_nSockState = enStateNew;
};
