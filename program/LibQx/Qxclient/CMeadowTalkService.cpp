#include "program/LibQx/Qxclient/CMeadowTalkService.h"

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/middle/CApiMidPlexer.h"

CMeadowTalkService::CMeadowTalkService() = default;

CMeadowTalkService::~CMeadowTalkService() = default;

bool CMeadowTalkService::StartNetwork()
{
    Init(0, 0);
    CApiMidProxyInst* proxy = GetProxyInst();
    m_plexer = proxy->AddOneProxyInst(kPlexerId, 0);
    if (m_plexer == nullptr) {
        return false;
    }
    for (const int key : {kNotifySettingKey, kRoomSettingKey}) {
        CApiTcpSetting setting = CApiTcpSetting::ClientDefaults();
        proxy->AddTcpSetting(kPlexerId, setting, key);
    }
    // A window plexer starts on this thread, so its start is reported before StartMain returns.
    return proxy->StartMain() != 0 && m_networkReady;
}

void CMeadowTalkService::OnPlexerStarted(int nPlexerID)
{
    if (nPlexerID == kPlexerId) {
        GetProxyInst()->OnStartProxyThread(kPlexerId);
        m_networkReady = true;
    }
}

void CMeadowTalkService::OnMessage(int, CApiMidMessItem&)
{
}
