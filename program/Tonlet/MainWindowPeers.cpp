#include "program/Tonlet/MainWindowPeers.h"

#include "program/Tonlet/Globals.h"
#include "program/Tonlet/SessionQuery.h"

// The page knows the listener when the address is the service's own; the session key goes nowhere else.
void MainWindowPeers::OpenInBrowser(const std::string& address, const std::string& target)
{
    (void)target;
    if (g_platform == nullptr || g_platform->urlOpener == nullptr) {
        return;
    }
    std::string opened = address;
    std::string session;
    if (g_loggedIn && address.find("otpkey=") == std::string::npos && AppendSessionQuery(session, address)) {
        opened += (address.find('?') == std::string::npos ? "?" : "&") + session;
    }
    g_platform->urlOpener->Open(opened);
}
