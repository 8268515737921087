#pragma once

#include <cstdint>

#include "Lib/common/CApiSockUni.h"
#include "Lib/common/CApiStreamParser.h"
#include "Lib/util/CApiMemItem.h"
#include "Lib/util/CApiString.h"

class CApiSerial;
class CApiTcpSetting;

// One TCP connection of a socket manager: its read buffer and framing, its send queue, keep-alive and timeouts.
// It belongs to the plexer thread that runs its manager; nothing here locks. The socket is non-blocking in use
// whatever its file mode, and the object owns it: CloseSocket or the destructor closes it, unless DetachSocket
// gave it up first.
class CApiSock {
public:
    // Set by the pool that hands the object out (CApiIndexPool): block number × 256 + slot.
    int m_nClassIndex = -1;

    enum { enSockStateTryConnect = 11, enSockStateConnect = 12, enSockRegDelete = 13 };
    // Read and write states; only a write ever blocks.
    enum { enSockIoBlocked = 21, enSockIoIdle = 22 };
    enum {
        enReadChunk = 262144,
        // How far the read buffer may run ahead of the largest packet before reading waits for the parser.
        enReadSlack = 256 * 1024,
        enCloseGrace = 20000,
        enPendingRetry = 5001,
        enIdleLimit = 300001,
    };

    CApiSock() = default;
    ~CApiSock();
    CApiSock(const CApiSock&) = delete;
    CApiSock& operator=(const CApiSock&) = delete;

    // Back to the fresh state, the socket closed and the buffers released, for the next use from the pool.
    void Reset();

    // Take over the registered socket: accepted (connected at once) or still connecting. Every tick starts now;
    // the setting gives the limits and the manager name of the traces.
    void InitAccepted(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
                      std::int32_t nRawMode);
    void InitConnecting(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
                        std::int32_t nRawMode);
    // The connect completed: the ticks start again. False (traced) in any state but connecting.
    bool SetConnected();

    // Drains the socket into the read buffer, but stops once the buffer is a chunk past the largest packet, so a
    // peer that keeps the socket full cannot hold the thread or the memory: the bytes left keep the socket
    // readable, and the poller reports it again once ProcessRead has made room. False when the peer closed or the
    // socket failed (then the error flag is set, or was already).
    bool ReadSocket();
    // One step of the parser over the read buffer: CApiStreamParser::enParseOne leaves an application packet in
    // clsOut; enParseConsumed means a link packet was dealt with (and answered); enParseWait; enParseClose sets
    // the error flag. Call again after enParseOne or enParseConsumed.
    int ProcessRead(CApiSerial& clsOut);

    // Sends at once what the socket takes (at most m_nMaxFragmemt bytes in one call) and queues the rest. False
    // when nothing was sent or queued: empty data, a close request, the error flag, or the queue beyond
    // m_nMaxPendingSize (which sets the error flag).
    bool Send(const CApiSerial& clsPacket);
    bool Send(const void* pData, int nSize);
    bool QueueOnly(const CApiSerial& clsPacket);
    bool QueueOnly(const void* pData, int nSize);
    // Sends one slice of at most m_nMaxFragmemt bytes from the front of the queue; false once the error flag is set.
    bool Flush();

    // No more sends; the socket is shut down now or once the queue has drained.
    void RequestClose();
    // Retries a queue that has not moved for a while and completes a delayed shutdown.
    void PendingTick(std::uint32_t uNow);
    // Sends a ping when nothing moved either way for more than nSilence ms; true when one went out.
    bool PingTick(std::uint32_t uNow, std::int32_t nSilence);
    // True when the connection must be closed: error, connect timed out, close requested too long ago, write
    // blocked too long, idle too long, or ping unanswered.
    bool CloseTest(std::uint32_t uNow, std::int32_t nBlock, std::int32_t nConnect, std::int32_t nPing);
    // The manager has closed the connection; the object waits for DeleteDue before it may be reused.
    void MarkDelete();
    bool DeleteDue(std::uint32_t uNow, std::int32_t nDelay) const;
    // Marks the connection for closing, as a socket error would; the manager closes it at its next look.
    void SetError() { m_bError = true; }
    // The client's link object: set once the client has taken the connection, taken away when its close is
    // reported.
    void SetLinkObj(void* pLinkObj) { m_pLinkObj = pLinkObj; }
    void CloseSocket();
    // Gives the handle up without closing it: the system has handed the number to another socket already.
    int DetachSocket();

    int GetSocket() const { return m_hSocket; }
    CApiSockUni GetSockUni() const { return CApiSockUni(m_hSocket, m_uSockUnique); }
    std::int32_t GetClassIndex() const { return m_nClassIndex; }
    std::int32_t GetRawMode() const { return m_nRawMode; }
    void* GetLinkObj() const { return m_pLinkObj; }
    void* GetManager() const { return m_pManager; }
    const CApiString& GetMgrName() const { return m_strMgrName; }
    std::int32_t GetSockHandleState() const { return m_nSockHandleState; }
    std::int32_t GetReadState() const { return m_nReadState; }
    std::int32_t GetWriteState() const { return m_nWriteState; }
    std::uint32_t GetLastReadTick() const { return m_uLastReadTick; }
    std::uint32_t GetLastWriteTick() const { return m_uLastWriteTick; }
    bool IsError() const { return m_bError; }
    bool IsCloseRequested() const { return m_bCloseRequested; }
    bool IsShutdownDone() const { return m_bShutdownDone; }
    bool IsPingSent() const { return m_bPingSent; }
    int GetReadSize() const { return m_clsReadBuf.GetSize(); }
    // Bytes queued and not yet sent.
    int GetPendingSize() const { return m_clsSendQueue.GetSize() - m_nSendHead; }

private:
    void Init(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
              std::int32_t nRawMode, std::int32_t nState);
    bool Enqueue(const std::uint8_t* pData, int nSize);
    // One send call: the bytes moved, 0 when none moved (would-block marks the write blocked), -1 on an error.
    int Write(const std::uint8_t* pData, int nSize);
    void Shutdown();
    // The time since the older of the last read and the last write.
    std::uint32_t IdleFor(std::uint32_t uNow) const;

    int m_hSocket = -1;
    std::int32_t m_nRawMode = 0;
    std::int32_t m_uSockUnique = -1;
    void* m_pLinkObj = nullptr;
    void* m_pManager = nullptr;

    bool m_bCloseRequested = false;
    bool m_bShutdownDone = false;
    std::int32_t m_nSockHandleState = enSockStateTryConnect;
    std::uint32_t m_uStateTick = 0;
    std::uint32_t m_uCloseTick = 0;

    std::int32_t m_nReadState = enSockIoIdle;
    std::int32_t m_nWriteState = enSockIoIdle;
    std::uint32_t m_uLastReadTick = 0;
    // Also the moment a write first blocked.
    std::uint32_t m_uLastWriteTick = 0;
    bool m_bError = false;
    bool m_bPingSent = false;
    std::uint32_t m_uPingTick = 0;

    CApiMemItem m_clsReadBuf;
    // Sent bytes stay at the front until they outweigh the rest, so a long queue is not moved for every slice.
    CApiMemItem m_clsSendQueue;
    int m_nSendHead = 0;

    CApiString m_strMgrName;
    std::int32_t m_nMaxPendingSize = 0;
    std::int32_t m_nMaxSockPktSize = 0x40000;
    std::int32_t m_nMaxFragmemt = 0x10000;
    CApiStreamParser m_clsParser;
};
