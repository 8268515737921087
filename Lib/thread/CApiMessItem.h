#pragma once

#include <cstdint>

#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/util/CApiSerial.h"

// An application message (type 102): a message id and its data, for a plexer's owner or one of its clients. The
// only item that leaves the process: a client receives it as its record.
class CApiMessItem : public CApiBaseMessItem {
public:
    CApiMessItem() : CApiBaseMessItem(enTypeMess) {}

    CApiSerialObj* GetRecord() override { return this; }

    // The common part, the message id, then the data as a memory block.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    std::int32_t m_nMessID = -1;
    CApiSerial m_clsData;

protected:
    ~CApiMessItem() override = default;
};
