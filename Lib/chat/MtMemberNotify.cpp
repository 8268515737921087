/*
 * Reads or writes a member notice in the order both ends share: kind and two spares, then the
 * member's profile, then headCount and the remaining spares. Reset returns kind to enEntered.
 */
#include "Lib/chat/MtMemberNotify.h"

#include "Lib/chat/ChatWire.h"

void MtMemberNotify::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, kind);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    member.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, headCount);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Int(bWrite, clsSerial, spareInt3);
    ChatWire::Text(bWrite, clsSerial, spareText2);
    ChatWire::Text(bWrite, clsSerial, spareText3);
}

void MtMemberNotify::Reset()
{
    *this = MtMemberNotify{};
}
