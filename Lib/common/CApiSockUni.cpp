/*
 * Encodes a socket registration as two int32 values, handle then unique index, in the same order
 * both ways. It traces each field by name.
 */
#include "Lib/common/CApiSockUni.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiSockUni::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_hSock).WriteInt(m_uSockUnique);
        return;
    }
    clsSerial.ReadInt(m_hSock).ReadInt(m_uSockUnique);
}

void CApiSockUni::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_hSock", m_hSock);
    ApiTraceField(pStr, "m_uSockUnique", m_uSockUnique);
}
