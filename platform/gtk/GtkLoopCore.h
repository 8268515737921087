#pragma once

#include <glib.h>

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Messages.h"

namespace platform {

class GtkTopWindow;

// What the loop and its windows share: the live window handles, the queue of posted messages, the timers
// and the running modal loops. Post and Send may be called from any thread; everything else belongs to the
// user-interface thread, the one that created the core.
class GtkLoopCore {
public:
    GtkLoopCore();
    ~GtkLoopCore();

    GtkLoopCore(const GtkLoopCore&) = delete;
    GtkLoopCore& operator=(const GtkLoopCore&) = delete;

    WindowHandle Register(GtkTopWindow& window);
    // Forgets the window with everything still pending for it: timers, queued messages, modal loops.
    void Unregister(WindowHandle handle);
    GtkTopWindow* Find(WindowHandle handle) const;

    // Empty when the window does not exist (any more).
    std::optional<LResult> Deliver(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);
    bool Post(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);
    LResult Send(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);

    void SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs);
    void KillTimer(WindowHandle window, std::uint32_t id);

    int RunModal(WindowHandle window);
    void EndModal(WindowHandle window, int code);

    bool IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

private:
    struct Queued {
        WindowHandle window = 0;
        std::uint32_t msg = 0;
        WParam wParam = 0;
        LParam lParam = 0;
        // Set for a message sent from another thread, which waits for the answer.
        std::shared_ptr<std::promise<LResult>> reply;
        // Set for a timer expiry: the generation of the timer it belongs to.
        std::uint64_t timerGeneration = 0;
    };

    struct Timer {
        GtkLoopCore* core = nullptr;
        WindowHandle window = 0;
        std::uint32_t id = 0;
        guint source = 0;
        std::uint64_t generation = 0;
        bool tickQueued = false;
    };
    using TimerKey = std::pair<WindowHandle, std::uint32_t>;

    struct ModalFrame {
        WindowHandle window = 0;
        GMainLoop* loop = nullptr;
        int code = -1;
        bool ended = false;
    };

    static gboolean OnDrain(gpointer self);
    static gboolean OnTimer(gpointer timer);
    void DrainOne();
    void Enqueue(Queued item);
    // The timer a queued expiry still stands for; null when it was killed or replaced meanwhile.
    Timer* LiveTimer(const Queued& tick);

    const std::thread::id uiThread_;

    mutable std::mutex mutex_;
    std::map<WindowHandle, GtkTopWindow*> windows_;
    WindowHandle lastHandle_ = 0;
    std::deque<Queued> queue_;
    guint drainSource_ = 0;

    std::map<TimerKey, std::unique_ptr<Timer>> timers_;
    std::uint64_t lastTimerGeneration_ = 0;
    std::vector<ModalFrame*> modalFrames_;
    std::map<WindowHandle, int> earlyEndCodes_;
};

}  // namespace platform
