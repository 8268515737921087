#pragma once

#include <cstdint>

#include "Lib/util/CApiMemItem.h"

class CApiBaseSock;
class CApiIpPort;

// What a blocking request needs of the main instance: while it waits, its cancel socket is registered, so that
// closing everything can wake it by writing into that socket.
class CApiBlockingRegistry {
public:
    virtual ~CApiBlockingRegistry() = default;

    // False while the instance is closing; the request then gives up.
    virtual bool Register(int nSerial, int hCancelSock) = 0;
    virtual void Unregister(int nSerial) = 0;
    virtual bool IsClosing() const = 0;
};

// A parser answers CApiBlockingIo::enParseDone when the answer is complete, enParseMore to read on, anything else
// for an answer it cannot accept. The stream parser sees every byte received so far; the datagram parser sees one
// datagram and its sender (any sender: checking it is the parser's job).
using ApiBlockStreamParser = int (*)(std::int64_t nUser, const std::uint8_t* pData, int nSize);
using ApiBlockDgramParser = int (*)(std::int64_t nUser, const char* pIp, int nPort, const std::uint8_t* pData,
                                    int nSize);

// One blocking connect or request made on the caller's thread, for code that cannot wait on a plexer. The object
// polls the read end of a cancel socket pair and registers the write end; it owns neither: the caller closes both
// after deleting the object. Each object serves one call.
class CApiBlockPoller;

class CApiBlockingIo {
public:
    enum : std::int32_t { enParseMore = 10, enParseDone = 11 };
    enum : std::int32_t {
        enMaxConnectTime = 5000,
        enSliceTime = 500,
        enSendRetryTime = 100,
        enMaxIdleTime = 5000,
        enReadChunk = 262144,
    };

    CApiBlockingIo(std::int64_t nUserValue, int hPollSock, int hRegSock, ApiBlockStreamParser pStreamParser,
                   ApiBlockDgramParser pDgramParser);
    CApiBlockingIo(const CApiBlockingIo&) = delete;
    CApiBlockingIo& operator=(const CApiBlockingIo&) = delete;

    // Connects within min(nTimeOut, enMaxConnectTime) ms. Answers the connected socket, in blocking mode and
    // owned by the caller, or -1 (refused, timed out, cancelled, the instance closing, nTimeOut <= 0).
    [[nodiscard]] int DoBlockingConnect(CApiBlockingRegistry& registry, const char* pIp, int nPort, int nTimeOut);

    // Sends the request over TCP (after a connect as above) or as one UDP datagram, then reads until the parser
    // answers enParseDone. Everything must be over within nTimeOut ms of the start; with bIdle the reading instead
    // fails once enMaxIdleTime ms pass without data. clsAnswer receives the bytes the stream parser saw (for UDP:
    // the last datagram). Answers the socket, in blocking mode and owned by the caller, or -1.
    [[nodiscard]] int DoBlockConnectWriteRead(CApiBlockingRegistry& registry, bool bTcp, const char* pIp, int nPort,
                                              const void* pRequest, int nRequestSize, int nTimeOut, bool bIdle,
                                              CApiMemItem& clsAnswer);

private:
    bool Begin(int nTimeOut);
    // True when the cancel socket turns readable (or fails) within nMilliSec.
    bool IsCancelled(int nMilliSec) const;
    enum class SliceWait { Stop, Again, Ready };
    SliceWait WaitSlice(CApiBlockPoller& clsPoller, int nLeft) const;
    bool WaitConnected(int hSocket, std::uint32_t uStart, std::uint32_t uLimit) const;
    bool SendAll(CApiBlockingRegistry& registry, CApiBaseSock& clsSock, bool bTcp, const CApiIpPort& clsAddr,
                 const void* pRequest, int nRequestSize, std::uint32_t uStart, std::uint32_t uLimit) const;
    bool ReadAnswer(CApiBaseSock& clsSock, bool bTcp, std::uint32_t uStart, std::uint32_t uLimit, bool bIdle,
                    CApiMemItem& clsAnswer) const;

    std::int64_t m_nUserValue;
    int m_hPollSock;
    int m_hRegSock;
    ApiBlockStreamParser m_pStreamParser;
    ApiBlockDgramParser m_pDgramParser;
    bool m_bOnceCalled = false;
};
