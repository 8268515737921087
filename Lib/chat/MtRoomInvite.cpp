#include "Lib/chat/MtRoomInvite.h"

#include "Lib/chat/ChatWire.h"

void MtRoomInvite::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    for (auto& text : strings) {
        ChatWire::Text(bWrite, clsSerial, text);
    }
    ChatWire::KeyValues(bWrite, clsSerial);
}

void MtRoomInvite::Reset()
{
    *this = MtRoomInvite{};
}
