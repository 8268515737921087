/*
 * Writes or reads the raw-mode int32 and then the reserved int64, in that one order on both sides;
 * Trace prints the same two fields.
 */
#include "Lib/socket/CApiLinkParam.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiLinkParam::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nRawMode).WriteInt64(m_nReserved);
        return;
    }
    clsSerial.ReadInt(m_nRawMode).ReadInt64(m_nReserved);
}

void CApiLinkParam::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nRawMode", m_nRawMode);
    ApiTraceField(pStr, "m_nReserved", m_nReserved);
}
