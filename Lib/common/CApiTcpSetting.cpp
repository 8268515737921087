/*
 * Serializes, traces and supplies client defaults for the TCP settings record. Serialize and Trace
 * both walk the kIntFields table of member pointers, so the integers are written, read and traced
 * in one order: the table's. After the integers come the two fixed-size texts. ClientDefaults
 * starts from the in-class defaults and overrides only some of them.
 */
#include "Lib/common/CApiTcpSetting.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

namespace {

// Pairs a trace name with a pointer to an int member, so a single loop can write, read or trace
// every integer field.
struct IntField {
    const char* pName;
    std::int32_t CApiTcpSetting::*pMember;
};

// Wire and trace order.
constexpr IntField kIntFields[] = {
    {"m_nTiCloseInterval", &CApiTcpSetting::m_nTiCloseInterval},
    {"m_nTiPendInterval", &CApiTcpSetting::m_nTiPendInterval},
    {"m_nTiPingInterval", &CApiTcpSetting::m_nTiPingInterval},
    {"m_nTiConnectCloseTimeOut", &CApiTcpSetting::m_nTiConnectCloseTimeOut},
    {"m_nTiBlockCloseTimeOut", &CApiTcpSetting::m_nTiBlockCloseTimeOut},
    {"m_nTiPingTestEllapse", &CApiTcpSetting::m_nTiPingTestEllapse},
    {"m_nTiPingTimeOut", &CApiTcpSetting::m_nTiPingTimeOut},
    {"m_nTimerUnit", &CApiTcpSetting::m_nTimerUnit},
    {"m_nMaxReadOvCount", &CApiTcpSetting::m_nMaxReadOvCount},
    {"m_nMaxWriteOvCount", &CApiTcpSetting::m_nMaxWriteOvCount},
    {"m_nMaxPendingSize", &CApiTcpSetting::m_nMaxPendingSize},
    {"m_nReadBuffSize", &CApiTcpSetting::m_nReadBuffSize},
    {"m_nMaxSockPktSize", &CApiTcpSetting::m_nMaxSockPktSize},
    {"m_nMaxFragmemt", &CApiTcpSetting::m_nMaxFragmemt},
    {"m_nListenPort", &CApiTcpSetting::m_nListenPort},
    {"m_nSockProto", &CApiTcpSetting::m_nSockProto},
    {"m_nSockHashTblSize", &CApiTcpSetting::m_nSockHashTblSize},
    {"m_nSettingID", &CApiTcpSetting::m_nSettingID},
};

}  // namespace

// Overrides nine values: the close, pend and ping intervals, the timer unit, the read and write
// overlap counts and three sizes. Timeouts, port, protocol, hash size, setting id and both texts
// keep their in-class defaults.
CApiTcpSetting CApiTcpSetting::ClientDefaults()
{
    CApiTcpSetting clsSetting;
    clsSetting.m_nTiCloseInterval = 1000;
    clsSetting.m_nTiPendInterval = 1000;
    clsSetting.m_nTiPingInterval = 4000;
    clsSetting.m_nTimerUnit = 4;
    clsSetting.m_nMaxReadOvCount = 4;
    clsSetting.m_nMaxWriteOvCount = 4;
    clsSetting.m_nReadBuffSize = 65536;
    clsSetting.m_nMaxSockPktSize = 1048576;
    clsSetting.m_nMaxFragmemt = 262144;
    return clsSetting;
}

void CApiTcpSetting::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        // Writes the 18 integers in table order before the texts, so reading must use the same
        // table.
        for (const IntField& field : kIntFields) {
            clsSerial.WriteInt(this->*field.pMember);
        }
        clsSerial.WriteString(m_szIP).WriteString(m_szMgrName);
        return;
    }
    // Reads back in the same table order. A field added to kIntFields changes both directions and
    // the trace at once, so they stay in step.
    for (const IntField& field : kIntFields) {
        clsSerial.ReadInt(this->*field.pMember);
    }
    // Each read is bounded by its array's size, so neither text can run past its field.
    clsSerial.ReadFixedString(m_szIP, enIPSize).ReadFixedString(m_szMgrName, enMgrNameSize);
}

void CApiTcpSetting::Trace(CApiString* pStr)
{
    // Uses the same table as Serialize, so the trace lists the fields in wire order.
    for (const IntField& field : kIntFields) {
        ApiTraceField(pStr, field.pName, this->*field.pMember);
    }
    ApiTraceField(pStr, "m_szIP", m_szIP);
    ApiTraceField(pStr, "m_szMgrName", m_szMgrName);
}
