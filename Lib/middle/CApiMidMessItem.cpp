/*
 * Writes or reads the message's five integers and its data block in one fixed order. Reading
 * rewinds the data so consumers start at its beginning.
 */
#include "Lib/middle/CApiMidMessItem.h"

void CApiMidMessItem::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(m_nDestPlexerID).WriteInt(m_nDestClientID);
        clsSerial.WriteInt(m_nSrcPlexerID).WriteInt(m_nSrcClientID);
        clsSerial.WriteInt(m_nMessID).WriteMem(m_clsData);
        return;
    }
    clsSerial.ReadInt(m_nDestPlexerID).ReadInt(m_nDestClientID);
    clsSerial.ReadInt(m_nSrcPlexerID).ReadInt(m_nSrcClientID);
    clsSerial.ReadInt(m_nMessID).ReadMem(m_clsData);
    m_clsData.Rewind();
}
