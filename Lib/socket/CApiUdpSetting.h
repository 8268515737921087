#pragma once

#include <cstdint>

#include "Lib/socket/CApiMcastParam.h"
#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// The parameters of one UDP control and its socket.
class CApiUdpSetting : public CApiSerialObj {
public:
    enum { enMgrNameSize = 32 };

    CApiUdpSetting() = default;

    // The wire order differs from the declaration order: the five sizes and counts, m_bInitialSocketMake,
    // m_clsMcastParam, m_nSettingID, m_nSockProto, m_szMgrName (a name too long for its field reads as empty).
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    bool IsUnicast() const { return m_clsMcastParam.IsUnicast(); }

    std::int32_t m_nReadBuffSize = 0x80000;
    std::int32_t m_nWriteBuffSize = 0x80000;
    // The next three travel with the record; the socket reads into one buffer of its own.
    std::int32_t m_nReadOvBuffSize = 0x10000;
    std::int32_t m_nMaxReadOvCount = 16;
    std::int32_t m_nMaxWriteOvCount = 16;
    std::int32_t m_nSockProto = 0;
    // Non-zero: the socket opens as soon as the control is attached, else only through SetLive.
    std::int32_t m_bInitialSocketMake = 0;
    std::int32_t m_nSettingID = -1;
    CApiMcastParam m_clsMcastParam;
    // Opens the control's traces.
    char m_szMgrName[enMgrNameSize] = {};
};
