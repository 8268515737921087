#pragma once

class CApiBaseMplexer;
class CApiLinkParam;
class CApiString;
class CApiTcpSetting;

// A TCP control: what a client holds to open, use and close TCP connections, whether its connections live on its
// own plexer or on others. Everything is called on the thread of the control's plexer. A connection is named by
// the opaque handle the control gave out; a handle that names no open connection of the control is refused with
// 0 (or false, or nullptr).
class CApiTcpSockCtrl {
public:
    virtual ~CApiTcpSockCtrl() = default;

    virtual void SetCtrlID(int nCtrlId) = 0;
    // Takes the control into service on its plexer, with the setting given or, without one, the setting
    // registered under nSettingId.
    virtual bool Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting) = 0;
    // The peer's dotted address.
    virtual bool GetPeerName(void* hConn, CApiString& strIp) = 0;
    // Adopts a socket that is connected already; the control owns it from the call on, and closes it when the
    // call fails. The connection handle, or nullptr.
    virtual void* AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam) = 0;
    // Starts a connect; its outcome comes as an event. The connection handle, or nullptr.
    virtual void* Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam) = 0;
    // Closes at once, dropping what waits to be sent.
    virtual int CloseSock(void* hConn) = 0;
    // Sends what waits, then closes.
    virtual int Shutdown(void* hConn) = 0;
    // One complete packet (a framed one with its header): sent, or queued behind what waits already, or with
    // bQueueOnly only queued. False when the connection takes nothing more.
    virtual bool SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly) = 0;
    // The same packet to every connection given; the count that took it.
    virtual int SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly) = 0;
    virtual int GetPlexerKind() const = 0;
};
