/*
 * Writes or reads the second level by running the first level's encoding before its own fields, so
 * the base fields always precede text1 on the wire.
 */
#include "Lib/chat/UserRecordProfile.h"

#include "Lib/chat/ChatWire.h"

void UserRecordProfile::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    UserRecordBase::Serialize(bWrite, clsSerial);
    ChatWire::Text(bWrite, clsSerial, text1);
    ChatWire::Text(bWrite, clsSerial, text2);
    ChatWire::Text(bWrite, clsSerial, text3);
    ChatWire::Int(bWrite, clsSerial, d);
    extra2.Serialize(bWrite, clsSerial);
}
