#pragma once

#include <memory>
#include <mutex>

class CApiPlexerItem;
class CApiPlexerOwner;
class CApiThrMplexer;

namespace obk {

class ChatHubSignals;

// The plexer thread a chat server runs its hub on: started until the hub listens, and stopped after the hub's
// farewell has gone out. The hub outlives the thread. Start and Stop come from one thread, Post from any.
class HubThread {
public:
    HubThread();
    ~HubThread();
    HubThread(const HubThread&) = delete;
    HubThread& operator=(const HubThread&) = delete;

    // True once the hub listens; false, with nothing left running, when it cannot.
    bool Start(CApiPlexerOwner& hub, ChatHubSignals& signals);
    // Hands the farewell to the hub and waits a while for its links to close, then ends the thread. The farewell
    // is released unsent when nothing runs.
    void Stop(CApiPlexerItem* farewell);
    // Hands the item to the hub; false, with the item released, when nothing runs.
    bool Post(CApiPlexerItem* item);
    // The bound port; 0 while stopped.
    int Port() const { return m_port; }

private:
    // The network library's headers stay out of this one, which the web side includes beside cpp-httplib's.
    struct PlexerRelease {
        void operator()(CApiThrMplexer* plexer) const;
    };
    using Plexer = std::unique_ptr<CApiThrMplexer, PlexerRelease>;

    std::mutex m_mutex;  // guards the plexer against posts during Stop
    Plexer m_plexer;
    ChatHubSignals* m_signals = nullptr;
    int m_port = 0;
};

}  // namespace obk
