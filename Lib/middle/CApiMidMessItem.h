#pragma once

#include <cstdint>

#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiSerialObj.h"

// An application message (type 102) as the program receives it from the module: where it was sent to, where it
// came from, its message id and its data.
class CApiMidMessItem : public CApiSerialObj {
public:
    CApiMidMessItem() = default;
    CApiMidMessItem(const CApiMidMessItem&) = delete;
    CApiMidMessItem& operator=(const CApiMidMessItem&) = delete;

    // Destination {plexer id, client id}, source {plexer id, client id}, the message id, then the data as a memory
    // block. The data read back is ready to be read from its start.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    std::int32_t m_nDestPlexerID = -1;
    std::int32_t m_nDestClientID = 0;
    std::int32_t m_nSrcPlexerID = -1;
    std::int32_t m_nSrcClientID = 0;
    std::int32_t m_nMessID = -1;
    CApiSerial m_clsData;
};
