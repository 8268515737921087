/*
 * Writes or reads the first record level with the same calls in both directions. The id goes
 * through ChatWire::Id rather than Text.
 */
#include "Lib/chat/UserRecordBase.h"

#include "Lib/chat/ChatWire.h"

void UserRecordBase::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Id(bWrite, clsSerial, id);
    ChatWire::Int(bWrite, clsSerial, a);
    ChatWire::Int(bWrite, clsSerial, b);
    ChatWire::Int(bWrite, clsSerial, c);
    extra.Serialize(bWrite, clsSerial);
}
