/*
 * Reads or writes the first login request, with the record between kind and the spares. Reset puts
 * kind back to 2.
 */
#include "Lib/chat/MtLoginReq.h"

#include "Lib/chat/ChatWire.h"

void MtLoginReq::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, kind);
    record.Serialize(bWrite, clsSerial);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Text(bWrite, clsSerial, spareText2);
    ChatWire::Text(bWrite, clsSerial, spareText3);
}

void MtLoginReq::Reset()
{
    *this = MtLoginReq{};
}
