/*
 * Sender profile, then MtChatSend's body without a tail; this message's own tail closes both.
 */
#include "Lib/chat/MtChatLine.h"

#include "Lib/chat/ChatWire.h"

void MtChatLine::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    sender.Serialize(bWrite, clsSerial);
    line.SerializeBody(bWrite, clsSerial);
}

void MtChatLine::Reset()
{
    *this = MtChatLine{};
}
