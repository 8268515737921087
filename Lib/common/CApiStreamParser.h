#pragma once

#include <cstdint>

#include "Lib/util/CApiString.h"

class CApiMemItem;
class CApiSerial;

// Cuts the bytes of one TCP connection into packets (each behind a CApiSockHead) and decides what the link
// itself does with them. Everything in the stream comes from the peer: every size is checked before it is used,
// and a framing error ends the connection, since nothing after it can be trusted to start a packet.
class CApiStreamParser {
public:
    enum {
        enParseClose = 30,
        enParseWait = 31,
        // The packet belonged to the link and is dealt with (the connection reports this one, not the parser).
        enParseConsumed = 32,
        enParseOne = 33,
    };
    // The inflated payload of one packet may reach 256 times its compressed length, and never more than this or
    // the largest packet when that is larger.
    enum { enMinInflateCap = 16 * 1024 * 1024 };

    CApiStreamParser() = default;

    // nRawMode non-zero: the connection carries no framing. pMgrName opens the traces.
    void Init(std::int32_t nRawMode, std::int32_t nMaxSockPktSize, const char* pMgrName);

    // Moves the first packet of clsReadBuf into clsOut (replacing its contents) and answers enParseOne; a
    // compressed packet arrives as the header exactly as received followed by the inflated payload. In raw mode
    // every buffered byte is one packet. enParseWait while the packet is incomplete; enParseClose, traced with the
    // address of hPeerSock when it has one, on a framing error or a payload that does not inflate within its bound.
    // Call again after enParseOne: more packets may be buffered.
    int Parse(CApiMemItem& clsReadBuf, CApiSerial& clsOut, int hPeerSock = -1) const;

    // True when the packet Parse gave belongs to the link and must not be delivered; clsAnswer then holds the
    // packet to send back, or nothing.
    bool LinkFilter(const CApiSerial& clsPacket, CApiSerial& clsAnswer) const;

    bool IsRaw() const { return m_nRawMode != 0; }
    std::int32_t GetMaxSockPktSize() const { return m_nMaxSockPktSize; }
    std::uint64_t GetInflateCap() const;

private:
    void TraceFraming(const char* pWhat, int hPeerSock, bool bIpOnly) const;

    std::int32_t m_nRawMode = 0;
    std::int32_t m_nMaxSockPktSize = 0x40000;
    CApiString m_strMgrName;
};
