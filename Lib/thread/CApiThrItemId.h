#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// Names a proxy item or a stub item across threads: its slot in its pool and the unique id of the connection it
// serves. The slot alone is not enough, since a slot serves one connection after another; an id that does not
// match the slot's present one names a connection that is gone.
class CApiThrItemId : public CApiSerialObj {
public:
    CApiThrItemId() = default;
    CApiThrItemId(std::int32_t nClassIndex, std::int64_t nUniqueID) : m_nClassIndex(nClassIndex), m_nUniqueID(nUniqueID)
    {
    }

    bool IsNone() const { return m_nClassIndex < 0; }

    // The class index as an int32, then the unique id as an int64.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    std::int32_t m_nClassIndex = -1;
    std::int64_t m_nUniqueID = 0;
};
