/*
 * Eight texts in array order, then a key/value list that is written empty and discarded on read.
 */
#include "Lib/chat/MtFriendAdded.h"

#include "Lib/chat/ChatWire.h"

void MtFriendAdded::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    for (auto& text : strings) {
        ChatWire::Text(bWrite, clsSerial, text);
    }
    ChatWire::KeyValues(bWrite, clsSerial);
}

void MtFriendAdded::Reset()
{
    *this = MtFriendAdded{};
}
