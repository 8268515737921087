#include "program/LibQx/Qxclient/CMeadowTalkService.h"

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/middle/CApiMidPlexer.h"

namespace {

// The chat servers send seldom but may send large room lists; the rounds are slow and the buffers large.
CApiTcpSetting ChatLinkSetting()
{
    CApiTcpSetting setting;
    setting.m_nTiCloseInterval = 1000;
    setting.m_nTiPendInterval = 1000;
    setting.m_nTiPingInterval = 4000;
    setting.m_nTimerUnit = 4;
    setting.m_nMaxReadOvCount = 4;
    setting.m_nMaxWriteOvCount = 4;
    setting.m_nReadBuffSize = 65536;
    setting.m_nMaxSockPktSize = 1048576;
    setting.m_nMaxFragmemt = 262144;
    return setting;
}

}  // namespace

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
        CApiTcpSetting setting = ChatLinkSetting();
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
