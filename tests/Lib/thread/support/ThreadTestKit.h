#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/thread/CApiMiddleInstImple.h"

// Collects the library's precondition reports from every thread for the life of a test.
class ThreadAsserts {
public:
    ThreadAsserts();
    ~ThreadAsserts();
    ThreadAsserts(const ThreadAsserts&) = delete;
    ThreadAsserts& operator=(const ThreadAsserts&) = delete;

    bool Saw(const std::string& strCondition) const;
    std::vector<std::string> All() const;

private:
    mutable std::mutex m_mtx;
    std::vector<std::string> m_vecConditions;
};

// Waits, at most nMaxMs, for fnDone to answer true; its last answer.
bool ThreadWaitFor(const std::function<bool()>& fnDone, int nMaxMs = 20000);

// One event of a control as its client decodes it from the record, with the serializer's reads alone.
struct ThreadEvent {
    int nType = 0;
    int nCtrl = 0;
    // The link, or the connection handle of an accept.
    std::int64_t nHandle = 0;
    std::string strIp;
    int nPort = 0;
    std::vector<std::uint8_t> vecData;
    std::thread::id idThread;
};

// The client object of one TCP or UDP control: records every event, from whichever plexer thread it comes, and
// lets the test act on that thread from inside the event through a hook, whose answer (for an accept: the link
// the connection is kept with) goes back to the control.
class ThreadCtrlClient {
public:
    static int OnTcpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                          std::int64_t* pOut);
    static int OnUdpEvent(void* pUserObj, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);

    int Count(int nType) const;
    int Count(int nType, std::int64_t nHandle) const;
    std::vector<ThreadEvent> OfType(int nType) const;
    // The types of the events of one link, in order.
    std::vector<int> TypesOf(std::int64_t nHandle) const;
    // The distinct threads the events came on.
    std::vector<std::thread::id> Threads() const;

    // Any time, from any thread: the events that come afterwards go to fnEvent too.
    void SetHook(std::function<std::int64_t(const ThreadEvent&)> fnEvent);

private:
    std::int64_t Record(ThreadEvent clsEvent);

    mutable std::mutex m_mtx;
    std::vector<ThreadEvent> m_vecEvents;
    std::function<std::int64_t(const ThreadEvent&)> m_fnEvent;
};

// The outer instance of a main instance under test: the four callbacks, the threads plexers started on, the
// application messages received, and a way to run code on a plexer's thread.
class ThreadOuter {
public:
    struct Message {
        std::int32_t nPlexerID = 0;
        std::int32_t nMessID = 0;
        std::int32_t nDestPlexer = 0;
        std::string strData;
        std::thread::id idThread;
    };

    ThreadOuter();
    ~ThreadOuter();
    ThreadOuter(const ThreadOuter&) = delete;
    ThreadOuter& operator=(const ThreadOuter&) = delete;

    CApiMiddleInstImple& Inst() { return *m_pInst; }
    CApiProxyInstImple& Proxy() { return *m_pInst->GetProxyInst(); }

    // Runs fnWork on the plexer's thread (at once on this one when there is no such plexer); the post's answer.
    int Post(std::int32_t nPlexerID, std::function<void()> fnWork);
    // The same, and waits for it to have run; false when it did not within the wait.
    bool Run(std::int32_t nPlexerID, std::function<void()> fnWork);

    int StartedCount() const;
    std::thread::id StartedThread(std::int32_t nPlexerID) const;
    std::vector<Message> Messages() const;

    // Called on the new plexer's thread after it is recorded.
    std::function<void(std::int32_t nPlexerID)> fnStarted;

private:
    static int OnMess(void* pOuter, std::int32_t nPlexerID, const std::uint8_t* pRecord, std::int32_t nLength);
    static int OnStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerID);

    mutable std::mutex m_mtx;
    std::map<std::int32_t, std::thread::id> m_mapStarted;
    std::vector<Message> m_vecMessages;
    std::unique_ptr<CApiMiddleInstImple> m_pInst;
};

// A framed packet of the stream protocol with a payload of nSize bytes that tells its sequence number and link.
std::vector<std::uint8_t> ThreadPacket(std::int32_t nLink, std::int32_t nSeq, int nSize);
// The sequence number and link a packet of ThreadPacket carries; false for anything else, or a damaged payload.
bool ThreadReadPacket(const std::vector<std::uint8_t>& vecPacket, std::int32_t& nLink, std::int32_t& nSeq);
