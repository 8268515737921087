/*
 * Serializes mode, time-to-live, group address and port in that order; reading bounds the group
 * text to enGroupSize through ReadFixedString, and Trace prints the same four fields.
 */
#include "Lib/socket/CApiMcastParam.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiMcastParam::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nMode).WriteInt(m_nTimeToLive).WriteString(m_szGroupIP).WriteInt(m_nPort);
        return;
    }
    clsSerial.ReadInt(m_nMode).ReadInt(m_nTimeToLive).ReadFixedString(m_szGroupIP, enGroupSize).ReadInt(m_nPort);
}

void CApiMcastParam::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nMode", m_nMode);
    ApiTraceField(pStr, "m_nTimeToLive", m_nTimeToLive);
    ApiTraceField(pStr, "m_szGroupIP", m_szGroupIP);
    ApiTraceField(pStr, "m_nPort", m_nPort);
}
