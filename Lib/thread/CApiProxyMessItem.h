#pragma once

#include <cstdint>

#include "Lib/socket/CApiBaseSock.h"
#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/util/CApiSerial.h"

// A command between a thread proxy and its stubs (type 103). It never leaves the process, so only its common part
// is a record. A socket handed to another thread travels in m_clsSock, which closes it should the item be
// released undelivered.
class CApiProxyMessItem : public CApiBaseMessItem {
public:
    // The commands of the TCP proxy protocol.
    enum : std::int32_t {
        // stub → proxy: a packet of a connection (TCP event 7).
        enCmdPacket = 1,
        // stub → proxy: the stub's listener took a connection; the proxy asks its client and answers enCmdAcceptAns.
        enCmdAccepted = 2,
        // stub → proxy: a connection ended (TCP event 8).
        enCmdClosed = 3,
        // proxy → stub: connect.
        enCmdConnect = 4,
        // stub → proxy: the connect is under way (1) or failed at once (0).
        enCmdConnectAns = 5,
        // proxy → stub: the client keeps (1) or refuses (0) an accepted connection.
        enCmdAcceptAns = 6,
        // proxy → stub: send one packet.
        enCmdSend = 7,
        // stub → proxy: the connect completed (TCP event 9).
        enCmdConnected = 8,
        // proxy → stub: send one packet on several connections.
        enCmdSendMany = 9,
        // proxy → stub: close at once.
        enCmdClose = 10,
        // proxy → stub: close once what waits is sent.
        enCmdShutdown = 11,
        // proxy → stub: adopt the connected socket in m_clsSock.
        enCmdAdopt = 12,
        // stub → proxy: the answer to enCmdAdopt.
        enCmdAdoptAns = 13,
    };
    // The commands of the UDP proxy protocol.
    enum : std::int32_t {
        // stub → proxy: the stub's server number, whether its socket is open, and its registration.
        enCmdUdpSync = 20,
        // stub → proxy: a datagram (UDP event 10).
        enCmdUdpDatagram = 21,
        // proxy → stub: one datagram to one address, or to every address of a list.
        enCmdUdpSendOne = 22,
        enCmdUdpSendMany = 23,
        // proxy → stub: open the socket with multicast parameters, close it, or adopt the socket in m_clsSock.
        enCmdUdpSetLive = 24,
        enCmdUdpSetClose = 25,
        enCmdUdpAttach = 26,
        // proxy → stub: answer with enCmdUdpSync.
        enCmdUdpSyncAsk = 27,
    };

    CApiProxyMessItem() : CApiBaseMessItem(enTypeProxy) {}

    std::int32_t m_nCommand = 0;
    std::int32_t m_nArgument = -1;
    CApiBaseSock m_clsSock;
    CApiSerial m_clsPayload;

protected:
    ~CApiProxyMessItem() override = default;
};
