/*
 * Writes or reads an admin command's fields in wire order, with the target through its own
 * Serialize. Reset restores a fresh message.
 */
#include "Lib/chat/MtAdminCommand.h"

#include "Lib/chat/ChatWire.h"

void MtAdminCommand::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, op);
    target.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtAdminCommand::Reset()
{
    *this = MtAdminCommand{};
}
