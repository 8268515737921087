#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/thread/CApiMessAddr.h"
#include "Lib/util/CApiLock.h"

// The controls of one kind (TCP or UDP) that the start is waiting for, filled before the plexers start and read
// as they attach, from their own threads. A proxy registration names a control served through stubs; a stub
// registration names a control that owns sockets on a plexer, either a direct control or one stub of a proxy, and
// carries the setting the control attaches with. Each registration starts once.
class CApiSockRegistry {
public:
    enum { enRegCount = 32 };
    using CSetting = std::variant<std::monostate, CApiTcpSetting, CApiUdpSetting>;

    // False, reported "FALSE", when the 32 registrations of the kind are taken.
    bool AddProxy(int nCtrlId, const CApiMessAddr& clsAddr, const CSetting& clsSetting);
    // nProxyID is the plexer of the proxy the stub serves; a direct control is its own proxy.
    bool AddStub(int nCtrlId, const CApiMessAddr& clsAddr, std::int32_t nProxyID, const CSetting& clsSetting);

    // The setting of the stub registration of control nCtrlId on plexer uPlexerId whose setting carries
    // nSettingId; the registration counts as started. False, reported, when there is none or it started already.
    bool TakeStub(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting);
    bool TakeStub(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiUdpSetting& clsSetting);
    // The proxy registration of control nCtrlId on plexer uPlexerId, with its setting (none when it has none); the
    // registration counts as started. False, reported, when there is none or it started already.
    bool TakeProxy(std::uint32_t uPlexerId, int nCtrlId, CSetting& clsSetting);

    // The plexers of the stubs of a proxy, in registration order; true when there is one at least and every one
    // of them has started.
    bool GetStubs(std::int32_t nProxyID, int nCtrlId, std::vector<std::int32_t>& vecStubs);
    bool IsProxyStarted(std::int32_t nProxyID, int nCtrlId);

private:
    struct SRegProxy {
        int m_nCtrlID = 0;
        bool m_bStarted = false;
        CApiMessAddr m_clsAddr;
        CSetting m_clsSetting;
    };
    struct SRegStub {
        int m_nCtrlID = 0;
        CApiMessAddr m_clsAddr;
        std::int32_t m_nProxyID = -1;
        CSetting m_clsSetting;
        bool m_bStarted = false;
    };

    template <typename TSetting>
    bool TakeStubOf(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, TSetting& clsSetting);

    CApiLock m_clsLock;
    std::vector<SRegProxy> m_clsRegProxy;
    std::vector<SRegStub> m_clsRegStub;
};
