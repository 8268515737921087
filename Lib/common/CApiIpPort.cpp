/*
 * Holds an IPv4 endpoint as text and port, encodes it as a string then an int, traces it, and
 * converts it to and from a socket address. ToSockAddr takes dotted text directly and falls back
 * to a name lookup for anything else.
 */
#include "Lib/common/CApiIpPort.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

void CApiIpPort::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteString(m_strIP).WriteInt(m_nPort);
        return;
    }
    clsSerial.ReadString(m_strIP).ReadInt(m_nPort);
}

void CApiIpPort::Trace(CApiString* pStr)
{
    // Built as one line, so a caller's buffer gets the whole text in a single Append; without a
    // buffer the line goes to the global trace.
    const std::string line = std::string("m_strIP = ") + m_strIP.GetData() + " Port = " + std::to_string(m_nPort) + "\r\n";
    if (pStr != nullptr) {
        pStr->Append(line.c_str(), static_cast<int>(line.size()));
    } else {
        ApiTraceGlobal(line.c_str());
    }
}

bool CApiIpPort::ToSockAddr(sockaddr_in& addr) const
{
    std::memset(&addr, 0, sizeof addr);
    if (m_nPort < 0 || m_nPort > 0xFFFF) {
        return false;
    }
    in_addr resolved{};
    // An empty text stands for any local address.
    if (m_strIP.IsEmpty()) {
        resolved.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, m_strIP.GetData(), &resolved) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* pFound = nullptr;
        // Only IPv4 results are requested, so the first result can be read as a sockaddr_in.
        if (getaddrinfo(m_strIP.GetData(), nullptr, &hints, &pFound) != 0 || pFound == nullptr) {
            return false;
        }
        resolved = reinterpret_cast<const sockaddr_in*>(pFound->ai_addr)->sin_addr;
        // The address is copied out before the result list is freed.
        freeaddrinfo(pFound);
    }
    addr.sin_family = AF_INET;
    // The range check above makes this cast lossless: 65535 stays 65535.
    addr.sin_port = htons(static_cast<std::uint16_t>(m_nPort));
    addr.sin_addr = resolved;
    return true;
}

void CApiIpPort::FromSockAddr(const sockaddr_in& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    // INET_ADDRSTRLEN fits the longest dotted form. The port returns to host order, so network
    // bytes 1F 90 give 8080.
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    m_strIP = text;
    m_nPort = ntohs(addr.sin_port);
}
