#pragma once

#include <cstdint>

#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/util/CApiSerial.h"

// A thread-local message (type 105): what a handler running on a plexer hands to the plexer (SetThrLocalMess) to
// have it delivered on the same thread once the current event is over. It belongs to no pool.
class CApiThrLocalMessItem : public CApiBaseMessItem {
public:
    CApiThrLocalMessItem() : CApiBaseMessItem(enTypeThrLocal) {}

    static CApiItemPtr<CApiThrLocalMessItem> Create();

    std::int32_t m_nMessID = -1;
    CApiSerial m_clsData;

protected:
    ~CApiThrLocalMessItem() override = default;
};
