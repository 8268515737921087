/*
 * Reads or writes the relogin answer: result, the record, then the spares. Reset puts result back
 * to -1, so an unread answer never reads as accepted.
 */
#include "Lib/chat/MtReloginAck.h"

#include "Lib/chat/ChatWire.h"

void MtReloginAck::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, result);
    record.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtReloginAck::Reset()
{
    *this = MtReloginAck{};
}
