/*
 * Writes or reads the two texts in one shared order. Reset empties both by assigning a fresh
 * object.
 */
#include "Lib/chat/MtRoomText.h"

#include "Lib/chat/ChatWire.h"

void MtRoomText::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtRoomText::Reset()
{
    *this = MtRoomText{};
}
