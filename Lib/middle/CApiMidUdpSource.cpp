/*
 * Reads or writes the address, the registration and the reserved int in one shared order.
 */
#include "Lib/middle/CApiMidUdpSource.h"

#include "Lib/util/CApiSerial.h"

void CApiMidUdpSource::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    m_clsAddr.Serialize(bWrite, clsSerial);
    m_clsSock.Serialize(bWrite, clsSerial);
    if (bWrite) {
        clsSerial.WriteInt(m_nReserved);
    } else {
        clsSerial.ReadInt(m_nReserved);
    }
}
