/*
 * Writes and reads a plexer-and-client address as two int32 values, plexer first, and traces both.
 */
#include "Lib/thread/CApiMessAddr.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiMessAddr::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nPlexerID).WriteInt(m_nClientID);
        return;
    }
    clsSerial.ReadInt(m_nPlexerID).ReadInt(m_nClientID);
}

void CApiMessAddr::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nPlexerID", m_nPlexerID);
    ApiTraceField(pStr, "m_nClientID", m_nClientID);
}
