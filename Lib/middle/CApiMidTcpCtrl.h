#pragma once

#include <cstdint>

class CApiSerial;
class CApiSerialObj;
class CApiString;

// A TCP control of the module, reached through its handle. Its operations belong on the thread of the control's
// plexer, normally inside one of its events.
class CApiMidTcpCtrl {
public:
    // A peer address text and its terminator fit in this many bytes.
    enum { enPeerNameSize = 256 };

    explicit CApiMidTcpCtrl(void* hTcpCtrl) : m_hTcpCtrl(hTcpCtrl) {}
    virtual ~CApiMidTcpCtrl() = default;
    CApiMidTcpCtrl(const CApiMidTcpCtrl&) = delete;
    CApiMidTcpCtrl& operator=(const CApiMidTcpCtrl&) = delete;

    // The peer's dotted address; strIP is empty unless the answer is 1.
    virtual int GetPeerName(void* hConn, CApiString& strIP);
    // Adopts a socket that is already connected; the connection handle, or nullptr.
    virtual void* BlockingConnectAttach(void* pLink, int hSock, CApiSerialObj& clsLinkParam);
    // Starts a connect and answers its connection handle at once (nullptr when it cannot start); OnConnect or
    // OnSockClose of the event object follows with pLink.
    virtual void* Connect(void* pLink, const char* pIP, int nPort, CApiSerialObj& clsLinkParam);
    virtual int CloseSock(void* hConn);
    // Closes once what is queued has gone out.
    virtual int Shutdown(void* hConn);
    // clsPacket is a complete framed packet (CApiMidPacket); the module copies it.
    virtual void SendOne(void* hConn, const CApiSerial& clsPacket, int bQueueOnly);
    virtual void SendMany(void* const* phConns, int nCount, const CApiSerial& clsPacket, int bQueueOnly);

    void* GetHandle() const { return m_hTcpCtrl; }

private:
    // Reports a wrapper without a handle; the module is not called then.
    bool HasHandle() const;

    void* const m_hTcpCtrl;
};
