#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// The parameters of one TCP socket manager and of every connection it runs. Times are in milliseconds.
class CApiTcpSetting : public CApiSerialObj {
public:
    enum { enIPSize = 24, enMgrNameSize = 32 };

    CApiTcpSetting() = default;

    // The values the desktop client runs its managers with.
    static CApiTcpSetting ClientDefaults();

    // The 18 integers in declaration order, then the two texts; a text too long for its field reads as empty.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    std::int32_t m_nTiCloseInterval = 500;
    std::int32_t m_nTiPendInterval = 300;
    std::int32_t m_nTiPingInterval = 1000;
    std::int32_t m_nTiConnectCloseTimeOut = 10000;
    std::int32_t m_nTiBlockCloseTimeOut = 10000;
    std::int32_t m_nTiPingTestEllapse = 180000;
    std::int32_t m_nTiPingTimeOut = 10000;
    std::int32_t m_nTimerUnit = 16;
    std::int32_t m_nMaxReadOvCount = 1;
    std::int32_t m_nMaxWriteOvCount = 2;
    // 0 lets the send queue grow without limit.
    std::int32_t m_nMaxPendingSize = 0;
    std::int32_t m_nReadBuffSize = 4096;
    // Header included.
    std::int32_t m_nMaxSockPktSize = 0x40000;
    std::int32_t m_nMaxFragmemt = 0x10000;
    // Negative: no listener.
    std::int32_t m_nListenPort = -1;
    std::int32_t m_nSockProto = 0;
    std::int32_t m_nSockHashTblSize = 1024;
    std::int32_t m_nSettingID = -1;
    // Empty binds the listener to any address.
    char m_szIP[enIPSize] = {};
    // Opens every socket error trace of the manager.
    char m_szMgrName[enMgrNameSize] = {};
};
