#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the chat links tell the program's windows. The links run on the user-interface thread's plexer, so every
// call comes on that thread, and the texts are valid only during the call.
class CMeadowTalkEvents {
public:
    virtual ~CMeadowTalkEvents() = default;

    // The notification link's login was accepted.
    virtual void OnLoginAccepted() = 0;
    // The server refused the login or relogin, or closed the link.
    virtual void OnNotifyLinkClosed() = 0;
    // The same listener logged in elsewhere; the link is closed.
    virtual void OnDuplicateLogin() = 0;
    // A push: 1611 gift, 1612 memo, 1613 room invitation, 1614 friend added, with the message's texts.
    virtual void OnNotification(int innerId, const std::vector<std::string>& texts) = 0;
};
