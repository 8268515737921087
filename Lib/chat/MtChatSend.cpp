/*
 * Reads or writes a chat line's ten fields in a fixed order that both ends share, so reordering
 * these calls changes the wire format. Reset copies a fresh MtChatSend, which puts nickEmoticon
 * and spareInt1 back to -1.
 */
#include "Lib/chat/MtChatSend.h"

#include "Lib/chat/ChatWire.h"

void MtChatSend::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Text(bWrite, clsSerial, displayName);
    ChatWire::Text(bWrite, clsSerial, nickname);
    ChatWire::Int(bWrite, clsSerial, nickEmoticon);
    ChatWire::Text(bWrite, clsSerial, lineMarkup);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Text(bWrite, clsSerial, colourName);
    ChatWire::Int(bWrite, clsSerial, adminFlag);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtChatSend::Reset()
{
    *this = MtChatSend{};
}
