#include "platform/gtk/GtkLoopCore.h"

#include <algorithm>

#include "platform/gtk/GtkTopWindow.h"

namespace platform {

namespace {

// The program was written for timers that never fire faster than this; a 0 ms timer must not spin the loop.
constexpr std::uint32_t kMinimumTimerPeriodMs = 10;

}  // namespace

GtkLoopCore::GtkLoopCore() : uiThread_(std::this_thread::get_id()) {}

GtkLoopCore::~GtkLoopCore()
{
    for (const auto& [key, timer] : timers_)
        g_source_remove(timer->source);

    std::deque<Queued> abandoned;
    {
        std::lock_guard lock(mutex_);
        if (drainSource_ != 0)
            g_source_remove(drainSource_);
        abandoned.swap(queue_);
    }
    for (Queued& item : abandoned) {
        if (item.reply)
            item.reply->set_value(0);
    }
}

WindowHandle GtkLoopCore::Register(GtkTopWindow& window)
{
    std::lock_guard lock(mutex_);
    const WindowHandle handle = ++lastHandle_;
    windows_.emplace(handle, &window);
    return handle;
}

void GtkLoopCore::Unregister(WindowHandle handle)
{
    std::vector<std::shared_ptr<std::promise<LResult>>> waiting;
    {
        std::lock_guard lock(mutex_);
        windows_.erase(handle);
        auto dropped = std::stable_partition(queue_.begin(), queue_.end(),
                                             [handle](const Queued& item) { return item.window != handle; });
        for (auto it = dropped; it != queue_.end(); ++it) {
            if (it->reply)
                waiting.push_back(std::move(it->reply));
        }
        queue_.erase(dropped, queue_.end());
    }
    for (const auto& reply : waiting)
        reply->set_value(0);

    for (auto it = timers_.lower_bound({handle, 0}); it != timers_.end() && it->first.first == handle;) {
        g_source_remove(it->second->source);
        it = timers_.erase(it);
    }
    earlyEndCodes_.erase(handle);
    for (ModalFrame* frame : modalFrames_) {
        if (frame->window == handle && !frame->ended) {
            frame->code = -1;
            frame->ended = true;
            g_main_loop_quit(frame->loop);
        }
    }
}

GtkTopWindow* GtkLoopCore::Find(WindowHandle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second;
}

std::optional<LResult> GtkLoopCore::Deliver(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    GtkTopWindow* target = Find(window);
    if (target == nullptr)
        return std::nullopt;
    // The handler may destroy its own window; nothing here touches the window after the call.
    return target->Handler().OnMessage(msg, wParam, lParam);
}

bool GtkLoopCore::Post(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    std::lock_guard lock(mutex_);
    if (!windows_.contains(window))
        return false;
    Enqueue({window, msg, wParam, lParam, nullptr});
    return true;
}

LResult GtkLoopCore::Send(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    if (IsUiThread())
        return Deliver(window, msg, wParam, lParam).value_or(0);

    auto reply = std::make_shared<std::promise<LResult>>();
    std::future<LResult> answer = reply->get_future();
    {
        std::lock_guard lock(mutex_);
        if (!windows_.contains(window))
            return 0;
        Enqueue({window, msg, wParam, lParam, std::move(reply)});
    }
    return answer.get();
}

void GtkLoopCore::Enqueue(Queued item)
{
    queue_.push_back(std::move(item));
    if (drainSource_ == 0)
        drainSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkLoopCore::OnDrain, this, nullptr);
}

gboolean GtkLoopCore::OnDrain(gpointer self)
{
    static_cast<GtkLoopCore*>(self)->DrainOne();
    return G_SOURCE_REMOVE;
}

void GtkLoopCore::DrainOne()
{
    Queued item;
    {
        std::lock_guard lock(mutex_);
        drainSource_ = 0;
        if (queue_.empty())
            return;
        item = std::move(queue_.front());
        queue_.pop_front();
        // One message per dispatch, with the next drain scheduled before the handler runs: a handler that
        // enters a nested loop (a modal window, a message box) must still see the rest of the queue, and
        // GLib does not dispatch a source again while its callback is still running.
        if (!queue_.empty())
            drainSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkLoopCore::OnDrain, this, nullptr);
    }
    if (item.timerGeneration != 0) {
        Timer* timer = LiveTimer(item);
        if (timer == nullptr)
            return;
        timer->tickQueued = false;
    }
    const LResult result = Deliver(item.window, item.msg, item.wParam, item.lParam).value_or(0);
    if (item.reply)
        item.reply->set_value(result);
}

GtkLoopCore::Timer* GtkLoopCore::LiveTimer(const Queued& tick)
{
    const auto it = timers_.find({tick.window, static_cast<std::uint32_t>(tick.wParam)});
    if (it == timers_.end() || it->second->generation != tick.timerGeneration)
        return nullptr;
    return it->second.get();
}

void GtkLoopCore::SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs)
{
    if (Find(window) == nullptr)
        return;
    KillTimer(window, id);
    auto timer = std::make_unique<Timer>(Timer{this, window, id, 0, ++lastTimerGeneration_, false});
    timer->source = g_timeout_add(std::max(periodMs, kMinimumTimerPeriodMs), &GtkLoopCore::OnTimer, timer.get());
    timers_.emplace(TimerKey{window, id}, std::move(timer));
}

void GtkLoopCore::KillTimer(WindowHandle window, std::uint32_t id)
{
    const auto it = timers_.find({window, id});
    if (it == timers_.end())
        return;
    g_source_remove(it->second->source);
    timers_.erase(it);
}

// An expiry is queued like a posted message rather than handled inside the timer's own source: a handler that
// runs a nested loop (a message box, a modal window) then still gets the next expiries of the same timer, and
// expiries that pile up while nobody reads the queue count as one, as the program expects of its timers.
gboolean GtkLoopCore::OnTimer(gpointer data)
{
    Timer& timer = *static_cast<Timer*>(data);
    if (!timer.tickQueued) {
        timer.tickQueued = true;
        std::lock_guard lock(timer.core->mutex_);
        timer.core->Enqueue({timer.window, kMsgTimer, timer.id, 0, nullptr, timer.generation});
    }
    return G_SOURCE_CONTINUE;
}

int GtkLoopCore::RunModal(WindowHandle window)
{
    if (Find(window) == nullptr)
        return -1;
    if (const auto early = earlyEndCodes_.find(window); early != earlyEndCodes_.end()) {
        const int code = early->second;
        earlyEndCodes_.erase(early);
        return code;
    }

    const std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                        &g_main_loop_unref);
    ModalFrame frame{window, loop.get(), -1, false};
    modalFrames_.push_back(&frame);
    g_main_loop_run(loop.get());
    modalFrames_.erase(std::find(modalFrames_.begin(), modalFrames_.end(), &frame));
    return frame.code;
}

void GtkLoopCore::EndModal(WindowHandle window, int code)
{
    const auto target = std::find_if(modalFrames_.rbegin(), modalFrames_.rend(),
                                     [window](const ModalFrame* frame) { return frame->window == window; });
    if (target != modalFrames_.rend()) {
        // The loops nested inside end with it: nothing may keep the program inside a window that is going.
        for (auto it = modalFrames_.rbegin(); it != std::next(target); ++it) {
            ModalFrame& frame = **it;
            if (!frame.ended) {
                frame.code = it == target ? code : -1;
                frame.ended = true;
                g_main_loop_quit(frame.loop);
            }
        }
        return;
    }
    if (Find(window) != nullptr)
        earlyEndCodes_[window] = code;
}

}  // namespace platform
