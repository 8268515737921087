/*
 * Carries one int32 field, written or read; Reset sets it to 0.
 */
#include "Lib/chat/MtClose.h"

#include "Lib/chat/ChatWire.h"

void MtClose::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, spareInt1);
}

void MtClose::Reset()
{
    *this = MtClose{};
}
