#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

class CApiSerial;

// An IPv4 endpoint as the records carry it: the address as text (dotted, a host name, or empty for any address)
// and the port.
class CApiIpPort : public CApiSerialObj {
public:
    CApiIpPort() = default;
    CApiIpPort(const char* pIP, std::int32_t nPort) : m_strIP(pIP), m_nPort(nPort) {}

    // The text, then the port as an int32.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    // "m_strIP = <ip> Port = <port>" on one line.
    void Trace(CApiString* pStr) override;

    // Fills an IPv4 address with the port in network order. A name is looked up (the first IPv4 address), which
    // blocks the calling thread. False for a port outside 0..65535 or a failed lookup: the address is then cleared
    // to no family at all, so a caller that goes on anyway fails at the socket call instead of reaching the
    // broadcast address.
    bool ToSockAddr(sockaddr_in& addr) const;
    void FromSockAddr(const sockaddr_in& addr);

    CApiString m_strIP;
    std::int32_t m_nPort = 0;
};
