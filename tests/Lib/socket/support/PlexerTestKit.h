#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiPlexerHandle.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiPlexerOwner.h"

// Replaces ApiGetTickCount for the life of a test.
class PlexerFakeTick {
public:
    explicit PlexerFakeTick(std::uint32_t uStart);
    ~PlexerFakeTick();
    PlexerFakeTick(const PlexerFakeTick&) = delete;
    PlexerFakeTick& operator=(const PlexerFakeTick&) = delete;

    void Set(std::uint32_t uNow) { m_uNow = uNow; }
    std::uint32_t Now() const { return m_uNow; }

private:
    std::atomic<std::uint32_t> m_uNow;
};

// One line per callback, from any thread.
class PlexerLog {
public:
    void Add(const std::string& strLine);
    std::vector<std::string> Lines() const;
    int Count(const std::string& strLine) const;
    // Waits, at most nMaxMs, for the line to have been added nTimes.
    bool WaitFor(const std::string& strLine, int nTimes = 1, int nMaxMs = 10000) const;

private:
    mutable std::mutex m_mtx;
    mutable std::condition_variable m_cv;
    std::vector<std::string> m_vecLines;
};

// An item that counts its releases; "sender" and "seq" let a receiver check the order.
class PlexerItem : public CApiPlexerItem {
public:
    PlexerItem(int nDest, std::atomic<int>& nReleases, int nSender = 0, int nSeq = 0)
        : m_nDest(nDest), m_nSender(nSender), m_nSeq(nSeq), m_nReleases(nReleases)
    {
    }
    int GetDestClient() const override { return m_nDest; }
    void Release() override
    {
        ++m_nReleases;
        delete this;
    }

    const int m_nDest;
    const int m_nSender;
    const int m_nSeq;

private:
    ~PlexerItem() override = default;

    std::atomic<int>& m_nReleases;
};

// Logs "<name> <callback> ..." lines and runs the test's reactions. By default it answers 12 for the
// registrations it was given with Own and 0 for any other.
class PlexerClient : public CApiPlexerClient {
public:
    PlexerClient(std::string strName, PlexerLog& clsLog) : m_strName(std::move(strName)), m_clsLog(clsLog) {}

    void Own(const CApiSockUni& clsUni);

    void OnAccept(const CApiSockUni& clsUni) override;
    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override;
    void OnClose() override;
    void OnTimer(int nTimerId) override;
    void OnCheck() override;
    void OnMessage(CApiPlexerItem* pItem) override;
    void Trace(int nIndex, CApiString* pStr) override;

    std::function<void(const CApiSockUni&)> fnAccept;
    std::function<int(int nCode, const CApiSockUni&)> fnSock;
    std::function<void(int nTimerId)> fnTimer;
    std::function<void(CApiPlexerItem*)> fnMessage;
    std::function<void()> fnClose;
    // Every callback's thread is compared with this one when it is set.
    std::thread::id idExpected;
    std::atomic<int> nWrongThread{0};

private:
    void Note(const std::string& strLine);

    std::string m_strName;
    PlexerLog& m_clsLog;
    std::vector<CApiSockUni> m_vecOwned;
};

// Logs "started", "closed", "message <seq>" and "timer <id>"; records the plexer's thread at its start.
class PlexerOwner : public CApiPlexerOwner {
public:
    explicit PlexerOwner(PlexerLog& clsLog) : m_clsLog(clsLog) {}

    void OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle) override;
    void OnPlexerClosed(std::uint32_t uPlexerID) override;
    bool OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem) override;
    void OnPlexerTimer(std::uint32_t uPlexerID, int nTimerId) override;

    std::function<void(CApiPlexerHandle*)> fnStarted;
    std::function<void(CApiPlexerItem*)> fnMessage;
    std::thread::id idPlexer;
    std::atomic<int> nWrongThread{0};

private:
    void Check();

    PlexerLog& m_clsLog;
};

// A connected pair of loopback TCP sockets, both blocking: the test's side and the side given to a plexer.
struct PlexerTcpPair {
    int hPeer = -1;
    int hLocal = -1;
};
PlexerTcpPair PlexerMakeTcpPair();
// A blocking listen socket on 127.0.0.1 with a port of the system's choice.
int PlexerListen(int& nPort);
// A port on 127.0.0.1 on which nothing listens.
int PlexerClosedPort();
sockaddr_in PlexerLoopback(int nPort);
// Waits, at most nMaxMs, until the descriptor polls with one of the events.
bool PlexerWaitPoll(int hFd, short nEvents, int nMaxMs = 5000);
// Whether the trace buffer holds the text.
bool PlexerTraceHas(const std::string& strText);
