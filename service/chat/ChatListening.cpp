/*
 * Turns the listening settings into the socket manager's setting, finds the port a plexer's
 * listener bound, and derives how often links that never log in are swept.
 */
#include "service/chat/ChatListening.h"

#include <algorithm>
#include <cstdio>

#include "Lib/socket/CApiBaseMplexer.h"

namespace obk {

CApiTcpSetting ChatListening::Setting(const std::string& host, int port, const char* managerName, Limits limits)
{
    CApiTcpSetting setting;
    setting.m_nListenPort = port;
    // snprintf cuts an overlong host to the field's size and always ends it with a NUL.
    std::snprintf(setting.m_szIP, sizeof setting.m_szIP, "%s", host.c_str());
    std::snprintf(setting.m_szMgrName, sizeof setting.m_szMgrName, "%s", managerName);
    setting.m_nMaxSockPktSize = limits.mostPacketBytes;
    setting.m_nMaxPendingSize = limits.mostQueuedBytes;
    return setting;
}

int ChatListening::BoundPort(const CApiBaseMplexer& plexer)
{
    for (int slot = 0; slot < CApiBaseMplexer::enListenCount; ++slot) {
        if (const int port = plexer.GetListenPort(slot)) {
            return port;
        }
    }
    return 0;
}

int ChatListening::SweepInterval(std::chrono::milliseconds loginLimit)
{
    // The default 30000 ms limit gives 7500, which is clamped down to 1000; a very small limit is
    // raised to the clock grain.
    return static_cast<int>(std::clamp<std::int64_t>(loginLimit.count() / 4, CApiBaseMplexer::enClockGrain, 1000));
}

}  // namespace obk
