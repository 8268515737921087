#include "program/Tonlet/MainWindowPeers.h"

#include "program/Tonlet/Globals.h"

void MainWindowPeers::OpenInBrowser(const std::string& address, const std::string& target)
{
    (void)target;
    if (g_platform != nullptr && g_platform->urlOpener != nullptr) {
        g_platform->urlOpener->Open(address);
    }
}
