/*
 * Reads or writes a room login answer: result and the record, then seat, headCount and
 * chatAllowed, interleaved with spare fields in the order both ends share. Reset copies a fresh
 * MtRoomLoginAck, so a short read leaves the later fields at those values.
 */
#include "Lib/chat/MtRoomLoginAck.h"

#include "Lib/chat/ChatWire.h"

void MtRoomLoginAck::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, result);
    record.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, seat);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Int(bWrite, clsSerial, headCount);
    ChatWire::Text(bWrite, clsSerial, spareText2);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Int(bWrite, clsSerial, chatAllowed);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Int(bWrite, clsSerial, spareInt3);
    ChatWire::Text(bWrite, clsSerial, spareText3);
    ChatWire::Text(bWrite, clsSerial, spareText4);
}

void MtRoomLoginAck::Reset()
{
    *this = MtRoomLoginAck{};
}
