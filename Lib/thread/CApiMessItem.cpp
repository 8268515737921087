/*
 * Writes and reads an application message after the common item fields, and traces its id and data
 * size.
 */
#include "Lib/thread/CApiMessItem.h"

#include "Lib/util/ApiTrace.h"

void CApiMessItem::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    // The destination and source come first, so any type-102 record begins with the same layout as
    // every other item.
    CApiBaseMessItem::Serialize(bWrite, clsSerial);
    if (bWrite) {
        clsSerial.WriteInt(m_nMessID).WriteMem(m_clsData);
        return;
    }
    clsSerial.ReadInt(m_nMessID).ReadMem(m_clsData);
}

void CApiMessItem::Trace(CApiString* pStr)
{
    CApiBaseMessItem::Trace(pStr);
    ApiTraceField(pStr, "m_nMessID", m_nMessID);
    ApiTraceField(pStr, "m_clsData", m_clsData.GetSize());
}
