#pragma once

#include <cstdint>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

// The rule for reading a list from a peer, shared by every list type. The count is trusted only as far as the
// bytes left can back it (every element takes at least one byte); a count that cannot be right marks the
// serializer's error and reads nothing.
inline bool ApiReadListCount(CApiSerial& clsSerial, std::int32_t& nCount)
{
    nCount = 0;
    clsSerial.ReadInt(nCount);
    if (clsSerial.IsError() || !API_ASSERT(0 <= nCount) || !API_ASSERT(nCount <= clsSerial.GetLeft())) {
        clsSerial.SetError();
        return false;
    }
    return true;
}

// Whether bytes are left for the next element; the data ended too early otherwise.
inline bool ApiListElementLeft(CApiSerial& clsSerial)
{
    if (!API_ASSERT(0 < clsSerial.GetLeft())) {
        clsSerial.SetError();
        return false;
    }
    return true;
}
