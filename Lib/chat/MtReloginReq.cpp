/*
 * Reads or writes a relogin request; unlike MtLoginReq, a spare int32 comes between kind and the
 * record. Reset copies a freshly built message.
 */
#include "Lib/chat/MtReloginReq.h"

#include "Lib/chat/ChatWire.h"

void MtReloginReq::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, kind);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    record.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Int(bWrite, clsSerial, spareInt3);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtReloginReq::Reset()
{
    *this = MtReloginReq{};
}
