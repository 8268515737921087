#pragma once

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"

class CApiSerial;
class CApiString;

// How a UDP control uses its socket: plain unicast, a member of a multicast group, or a sender to groups.
class CApiMcastParam : public CApiSerialObj {
public:
    // Every mode other than these two sends to groups; enModeSender is the one to choose.
    enum : std::int32_t { enModeUnicast = 0, enModeMember = 1, enModeSender = 2 };
    enum { enGroupSize = 24 };

    CApiMcastParam() = default;

    // Mode, time-to-live, group address (a text too long for its field reads as empty), port.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    void Trace(CApiString* pStr) override;

    bool IsUnicast() const { return m_nMode == enModeUnicast; }
    bool IsMember() const { return m_nMode == enModeMember; }
    // Any mode but unicast and member.
    bool IsSender() const { return !IsUnicast() && !IsMember(); }

    std::int32_t m_nMode = enModeUnicast;
    // Of the datagrams a sender sends to a group.
    std::int32_t m_nTimeToLive = 16;
    // The group a member joins.
    char m_szGroupIP[enGroupSize] = {};
    // The local port; 0 or less lets the system choose one.
    std::int32_t m_nPort = 0;
};
