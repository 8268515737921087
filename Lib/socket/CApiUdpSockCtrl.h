#pragma once

#include <vector>

class CApiBaseMplexer;
class CApiIpPort;
class CApiMcastParam;
class CApiSockUni;
class CApiUdpSetting;

// A UDP control: what a client holds to send and receive datagrams. Everything is called on the thread of the
// control's plexer.
class CApiUdpSockCtrl {
public:
    virtual ~CApiUdpSockCtrl() = default;

    // One datagram; the bytes sent, or -1.
    virtual int SendOne(const CApiIpPort& clsAddr, const void* pData, int nSize) = 0;
    // The same datagram to every address; the count it went to.
    virtual int SendMany(const std::vector<CApiIpPort>& vecAddr, const void* pData, int nSize) = 0;
    // Adopts a datagram socket set up elsewhere, for a unicast control without a socket; clsReg names its
    // registration. On failure the handle stays the caller's.
    virtual bool AttachSocket(int hSocket, CApiSockUni& clsReg) = 0;
    virtual bool IsAliveSock() const = 0;
    // Opens the socket with these parameters unless one is open already; whether a socket is open afterwards.
    virtual bool SetLive(const CApiMcastParam& clsParam) = 0;
    // 1 when a socket was open and is closed now.
    virtual int SetClose() = 0;
    // The registration of the one stub of a proxied control; none for a control of its own socket.
    virtual bool GetOneStubHandle(CApiSockUni& clsReg) = 0;
    virtual void SetCtrlID(int nCtrlId) = 0;
    virtual bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiUdpSetting* pSetting) = 0;
    virtual int GetPlexerKind() const = 0;
};
