#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "service/chat/ChatIdentity.h"
#include "service/chat/HubThread.h"

class ChatMessage;

namespace obk {

class NotifyHub;

// The chat service's notification server: the one connection each logged-in listener keeps for pushes (gifts,
// memos, invitations, friends) and for the notice that the same listener logged in elsewhere. It runs on a
// plexer thread of its own; Start and Stop come from one thread, the pushes from any.
class NotifyServer {
public:
    static constexpr std::chrono::milliseconds kLoginLimit {30000};

    struct Options {
        std::string host = "127.0.0.1";
        // 0 listens on any free port.
        int port = 0;
        // A connection that has not logged in by then is closed.
        std::chrono::milliseconds loginLimit = kLoginLimit;
    };

    NotifyServer();
    ~NotifyServer();
    NotifyServer(const NotifyServer&) = delete;
    NotifyServer& operator=(const NotifyServer&) = delete;

    // True once it listens; false, with nothing left running, when it cannot.
    bool Start(const Options& options, ChatIdentity identity);
    // Says MtClose to every connection and closes them, then ends the thread.
    void Stop();
    // The bound port; 0 while stopped.
    int Port() const { return m_thread.Port(); }

    // Each sends MtNotifyEnvelope with the notification to the user's live connection; false when the server does
    // not run. A user without a live connection misses it, as the listener's client asks for counts after its
    // login anyway. Texts are CP949.
    bool PushGift(const std::string& userId, int giftCount);
    bool PushMemo(const std::string& userId, int newMemoCount);
    bool PushInvite(const std::string& userId, const std::string& roomKey, const std::string& fromUserId);
    bool PushFriendAdded(const std::string& userId, const std::string& roomKey, const std::string& fromUserId);

private:
    bool Push(const std::string& userId, ChatMessage& inner);

    // Declared before the thread, which calls it until the thread has ended.
    std::unique_ptr<NotifyHub> m_hub;
    HubThread m_thread;
};

}  // namespace obk
