#include "Lib/thread/CApiThrItemId.h"

#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

// Writes or reads the class index, then the unique id; both directions keep that order, so a
// written id reads back field for field.
void CApiThrItemId::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nClassIndex).WriteInt64(m_nUniqueID);
        return;
    }
    clsSerial.ReadInt(m_nClassIndex).ReadInt64(m_nUniqueID);
}

void CApiThrItemId::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nClassIndex", m_nClassIndex);
    ApiTraceField(pStr, "m_nUniqueID", m_nUniqueID);
}
