/*
 * Connects the main window to the chat service held in g_meadowTalk. The main window's calls
 * attach the link, pick a server from the main or second list of the service descriptor, close the
 * links, or drop the service's listener; each does nothing when the service is absent. The
 * service's callbacks come back as messages to the stored main window. AttachChat must run first
 * so that the window is known.
 */
#include "program/Tonlet/chat/MeadowTalkLink.h"

#include "program/LibQx/Qxclient/CMeadowTalkService.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

std::vector<CMeadowTalkService::Server> ServersOf(const ServiceDescriptor::ServerList& list)
{
    std::vector<CMeadowTalkService::Server> servers;
    // Copies the first count entries of the list, each as its host and port.
    for (int i = 0; i < list.count; ++i) {
        const ServiceDescriptor::ServerEntry& entry = list.entries[static_cast<std::size_t>(i)];
        servers.push_back({entry.host, entry.port});
    }
    return servers;
}

}  // namespace

bool MeadowTalkLink::OnMainWindowMessage(std::uint32_t, platform::WParam, platform::LParam)
{
    // The main window's messages are never taken here.
    return false;
}

void MeadowTalkLink::AttachChat(platform::WindowHandle window)
{
    // The window is kept even when there is no service, for the callbacks below.
    m_mainWindow = window;
    if (g_meadowTalk != nullptr) {
        g_meadowTalk->Attach(this);
    }
}

// The listener leaves: no link comes back by itself until the next login.
void MeadowTalkLink::DetachChat()
{
    if (g_meadowTalk != nullptr) {
        g_meadowTalk->CloseLinks();
    }
}

bool MeadowTalkLink::IsChatConnected() const
{
    return g_meadowTalk != nullptr && g_meadowTalk->IsLinked();
}

int MeadowTalkLink::ServerListSize(bool mainList) const
{
    return mainList ? g_descriptor.MainServers().count : g_descriptor.SubServers().count;
}

void MeadowTalkLink::ConnectChat(bool mainList)
{
    if (g_meadowTalk == nullptr) {
        return;
    }
    CMeadowTalkService::Identity identity{g_userId, g_userName, g_sessionKey};
    // The picker handed to the service draws from the platform's random source with whatever bound
    // the service passes.
    g_meadowTalk->ServerPick(ServersOf(mainList ? g_descriptor.MainServers() : g_descriptor.SubServers()), identity,
                             [](int bound) { return static_cast<int>(g_platform->random->Next(
                                                 static_cast<std::uint32_t>(bound))); });
}

void MeadowTalkLink::ReleaseChatWindows()
{
    if (g_meadowTalk != nullptr) {
        g_meadowTalk->Attach(nullptr);
    }
}

void MeadowTalkLink::OnLoginAccepted()
{
    // Sent, so the main window handles it before this call returns; link closed and duplicate
    // login are posted instead.
    g_platform->loop->SendMessage(m_mainWindow, kMsgLoginAccepted, 0, 0);
}

void MeadowTalkLink::OnNotifyLinkClosed()
{
    g_platform->loop->PostMessage(m_mainWindow, kMsgLinkClosed, 0, 0);
}

void MeadowTalkLink::OnDuplicateLogin()
{
    g_platform->loop->PostMessage(m_mainWindow, kMsgDuplicateLogin, 0, 0);
}

// The texts go with the message for the length of the call only, as the balloons read them at once.
void MeadowTalkLink::OnNotification(int innerId, const std::vector<std::string>& texts)
{
    // Notification ids map onto consecutive messages: an innerId two past kFirstNotification
    // becomes kMsgGiftArrived + 2.
    const std::uint32_t msg = kMsgGiftArrived + static_cast<std::uint32_t>(innerId - kFirstNotification);
    g_platform->loop->SendMessage(m_mainWindow, msg, 0, reinterpret_cast<platform::LParam>(&texts));
}
