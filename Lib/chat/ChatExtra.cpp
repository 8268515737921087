/*
 * Reads or writes number then block, always in that order.
 */
#include "Lib/chat/ChatExtra.h"

#include "Lib/chat/ChatWire.h"

void ChatExtra::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, number);
    ChatWire::Block(bWrite, clsSerial, block);
}
