#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiMidInst;

// Work the program hands to a plexer's thread with CApiMidInst::PostMessage: Run is called there once, and the
// object is deleted afterwards. A record, so that a call can carry its data the way every record does.
class CApiMidLocalCall : public CApiSerialObj {
public:
    CApiMidLocalCall(std::int32_t nDestPlexerID, std::int32_t nDestClientID, std::int32_t nSource1 = 0,
                     std::int32_t nSource2 = 0)
        : m_nDestPlexerID(nDestPlexerID), m_nDestClientID(nDestClientID), m_nSource1(nSource1), m_nSource2(nSource2)
    {
    }

    // On the destination plexer's thread, or at once on the posting thread when that plexer does not run.
    virtual void Run(CApiMidInst& clsInst) = 0;

    // Client 0 is the plexer's owner.
    std::int32_t m_nDestPlexerID;
    std::int32_t m_nDestClientID;
    std::int32_t m_nSource1;
    std::int32_t m_nSource2;
};
