/*
 * Writes or reads the room login request body with one set of calls, so writer and reader share
 * the field order. Reordering a line changes the format for both directions.
 */
#include "Lib/chat/MtRoomLoginReq.h"

#include "Lib/chat/ChatWire.h"

void MtRoomLoginReq::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, kind);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    record.Serialize(bWrite, clsSerial);
    ChatWire::Text(bWrite, clsSerial, roomKey);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Int(bWrite, clsSerial, spareInt3);
    ChatWire::Int(bWrite, clsSerial, spareInt4);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

// Assigns a fresh object, which restores kind to 2 and the record's defaults.
void MtRoomLoginReq::Reset()
{
    *this = MtRoomLoginReq{};
}
