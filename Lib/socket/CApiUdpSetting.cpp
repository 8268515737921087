/*
 * Writes and reads a UDP control's setting as one record in a fixed field order, and traces its
 * fields. Serialize uses the same order in both directions, so a record written by one side reads
 * back field for field on the other. Trace lists the fields and nests the multicast parameters'
 * own trace.
 */
#include "Lib/socket/CApiUdpSetting.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiUdpSetting::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nReadBuffSize)
            .WriteInt(m_nWriteBuffSize)
            .WriteInt(m_nReadOvBuffSize)
            .WriteInt(m_nMaxReadOvCount)
            .WriteInt(m_nMaxWriteOvCount)
            .WriteInt(m_bInitialSocketMake)
            .WriteObj(m_clsMcastParam)
            .WriteInt(m_nSettingID)
            .WriteInt(m_nSockProto)
            .WriteString(m_szMgrName);
        // Return keeps the read branch below from running after a write.
        return;
    }
    // Must mirror the write order above exactly; swapping two fields here would read each into the
    // other.
    clsSerial.ReadInt(m_nReadBuffSize)
        .ReadInt(m_nWriteBuffSize)
        .ReadInt(m_nReadOvBuffSize)
        .ReadInt(m_nMaxReadOvCount)
        .ReadInt(m_nMaxWriteOvCount)
        .ReadInt(m_bInitialSocketMake)
        .ReadObj(m_clsMcastParam)
        .ReadInt(m_nSettingID)
        .ReadInt(m_nSockProto)
        .ReadFixedString(m_szMgrName, enMgrNameSize);
}

void CApiUdpSetting::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nReadBuffSize", m_nReadBuffSize);
    ApiTraceField(pStr, "m_nWriteBuffSize", m_nWriteBuffSize);
    ApiTraceField(pStr, "m_nReadOvBuffSize", m_nReadOvBuffSize);
    ApiTraceField(pStr, "m_nMaxReadOvCount", m_nMaxReadOvCount);
    ApiTraceField(pStr, "m_nMaxWriteOvCount", m_nMaxWriteOvCount);
    ApiTraceField(pStr, "m_nSockProto", m_nSockProto);
    ApiTraceField(pStr, "m_bInitialSocketMake", m_bInitialSocketMake);
    ApiTraceField(pStr, "m_nSettingID", m_nSettingID);
    // An empty value as a heading, followed by the nested parameters' own lines.
    ApiTraceField(pStr, "m_clsMcastParam", "");
    m_clsMcastParam.Trace(pStr);
    ApiTraceField(pStr, "m_szMgrName", m_szMgrName);
}
