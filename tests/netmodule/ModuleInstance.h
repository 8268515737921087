#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/middle/ApiModuleBinding.h"

// One callback of the module as the program's side decodes it from its record, with the program's copy of the
// serializer.
struct ModuleEvent {
    // A TCP or UDP event type (1 to 10), or one of ModuleInstance's own kinds.
    int nType = 0;
    // The control id; the plexer id of a message or a start.
    int nId = 0;
    // The link object; the connection handle of an accept.
    std::int64_t nHandle = 0;
    // The timer id; the message id.
    int nValue = 0;
    // The peer of an accept; the sender of a datagram.
    std::string strIp;
    int nPort = 0;
    // A packet, a datagram, a message's data.
    std::vector<std::uint8_t> vecData;
    std::thread::id idThread;
};

// A main instance of the module with the four callbacks, as the program creates one. The instance is its own
// outer instance and the client object of every control added through AddTcpControl and AddUdpControl; every
// callback is recorded, and a test may act from inside one. Destruction closes and deletes the instance.
class ModuleInstance {
public:
    enum : int { enMessage = 102, enStarted = 1000 };

    ModuleInstance();
    ~ModuleInstance();
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;

    const ApiModuleExports& Api() const { return m_api; }
    void* Inst() const { return m_hInst; }
    void* Proxy() const { return m_hProxy; }
    // CloseAll, then DeleteMainInstance; the destructor does nothing more.
    void CloseAndDelete();

    void* AddTcpControl(int nPlexerId, int nCtrlId, int nSettingKey);
    void* AddUdpControl(int nPlexerId, int nCtrlId, int nSettingKey);

    // Runs fn on plexer nPlexerId's thread through a posted local call and waits for it. False when the post was
    // refused (fn then ran at once on this thread) or fn did not run in time.
    bool RunOn(int nPlexerId, std::function<void()> fn);
    // Waits until fnReady holds for the events recorded so far.
    bool WaitFor(const std::function<bool(const std::vector<ModuleEvent>&)>& fnReady, int nSeconds = 10);
    std::vector<ModuleEvent> Events() const;
    int Count(int nType) const;

    // Set before the start; called on the plexer's thread before the event is recorded. For TCP events its answer
    // is the callback's answer, for an accept the link object (0 refuses).
    std::function<std::int64_t(const ModuleEvent&)> fnTcp;
    // Called on the new plexer's thread; without one, the plexer's controls are attached.
    std::function<void(int nPlexerId)> fnStarted;

private:
    static int OnTcpEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength,
                          std::int64_t* pOut);
    static int OnUdpEvent(void* pClient, std::int32_t nType, const std::uint8_t* pRecord, std::int32_t nLength);
    static int OnMessEvent(void* pOuter, std::int32_t nPlexerId, const std::uint8_t* pRecord, std::int32_t nLength);
    static int OnPlexerStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerId);

    void Record(ModuleEvent clsEvent);

    const ApiModuleExports& m_api;
    void* m_hInst = nullptr;
    void* m_hProxy = nullptr;
    mutable std::mutex m_mtx;
    std::condition_variable m_cvChanged;
    std::vector<ModuleEvent> m_vecEvents;
};
