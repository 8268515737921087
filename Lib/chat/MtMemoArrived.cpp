/*
 * Each text of strings in order, then a key/value list that is written empty and discarded on
 * read.
 */
#include "Lib/chat/MtMemoArrived.h"

#include "Lib/chat/ChatWire.h"

void MtMemoArrived::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    for (auto& text : strings) {
        ChatWire::Text(bWrite, clsSerial, text);
    }
    ChatWire::KeyValues(bWrite, clsSerial);
}

void MtMemoArrived::Reset()
{
    *this = MtMemoArrived{};
}
