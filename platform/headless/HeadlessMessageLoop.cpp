/*
 * Runs windows, controls, timers and modal loops with no display, all on the thread that created
 * it. Messages from any thread go into one queue under m_queueMutex, and the UI thread takes them
 * out one at a time and hands each to the window's handler. Timers are keyed by window and id and
 * fire against the virtual clock, either from Advance or from an idle modal loop. Modal loops are
 * entries on a stack that EndModal marks as ended. Controls and per-window focus are tracked here
 * so that test actions such as Click, Type or ChooseMenuItem reach the right window. Unregister
 * removes every trace of a window, including queued messages and threads still waiting for a
 * reply.
 */
#include "platform/headless/HeadlessMessageLoop.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <memory>

#include "platform/headless/HeadlessTrayIcon.h"
#include "platform/headless/HeadlessWindow.h"

namespace platform {
namespace {

// How long a modal loop with nothing left to do waits for another thread's message before it gives up, so a
// test that forgot to end a modal loop fails instead of hanging.
constexpr auto kModalRealWait = std::chrono::seconds(10);

}  // namespace

// The creating thread is recorded as the UI thread; SendMessage from that thread delivers directly
// instead of queueing.
HeadlessMessageLoop::HeadlessMessageLoop(VirtualClock& clock) : m_clock(clock), m_uiThread(std::this_thread::get_id())
{
}

HeadlessMessageLoop::~HeadlessMessageLoop() = default;

std::unique_ptr<Window> HeadlessMessageLoop::CreateWindow(const WindowOptions& options, WindowHandler& handler)
{
    // The counter only ever goes up, so a loop never hands out handle 0 and never reuses a handle.
    const WindowHandle handle = m_nextHandle++;
    auto window = std::make_unique<HeadlessWindow>(*this, handle, options, handler);
    // m_windows is used only on the UI thread, while m_knownHandles is copied under the mutex so
    // that other threads can check a handle in PostMessage and SendMessage.
    m_windows[handle] = window.get();
    std::lock_guard lock(m_queueMutex);
    m_knownHandles.push_back(handle);
    return window;
}

std::unique_ptr<Control> HeadlessMessageLoop::CreateControl(WindowHandle parent, ControlKind kind, int id,
                                                            const Rect& bounds, const ControlOptions& options)
{
    // A control needs a live parent window; for an unknown handle the result is null and nothing
    // is registered.
    if (m_windows.count(parent) == 0) {
        return nullptr;
    }
    // Non-radio controls stay in group 0. Group numbers come from one counter shared by all
    // windows, so they never clash across windows. Example: a window's first radio starts group 1,
    // a later radio without groupStart also joins 1, and one with groupStart starts group 2.
    int radioGroup = 0;
    if (kind == ControlKind::Radio) {
        int& current = m_radioGroup[parent];
        if (options.groupStart || current == 0) {
            current = ++m_radioGroupCount;
        }
        radioGroup = current;
    }
    auto control = std::make_unique<HeadlessControl>(*this, parent, kind, id, bounds, options, radioGroup);
    m_controls.push_back(control.get());
    return control;
}

// Removes the control from the list and clears its window's focus entry if it points here, so no
// later lookup reaches a destroyed control.
void HeadlessMessageLoop::UnregisterControl(const HeadlessControl& control)
{
    std::erase(m_controls, &control);
    if (const auto focus = m_focus.find(control.Parent()); focus != m_focus.end() && focus->second == &control) {
        m_focus.erase(focus);
    }
}

// Only radios with the same parent and the same group number are unchecked; radios in other groups
// or windows keep their state.
void HeadlessMessageLoop::UncheckOtherRadios(const HeadlessControl& checked)
{
    for (HeadlessControl* control : m_controls) {
        if (control != &checked && control->Kind() == ControlKind::Radio && control->Parent() == checked.Parent() &&
            control->RadioGroup() == checked.RadioGroup()) {
            control->SetCheck(false);
        }
    }
}

// There is one focused control per window, and focusing a control replaces the previous one
// without telling it.
void HeadlessMessageLoop::SetFocus(HeadlessControl& control)
{
    m_focus[control.Parent()] = &control;
}

bool HeadlessMessageLoop::HasFocus(const HeadlessControl& control) const
{
    const auto focus = m_focus.find(control.Parent());
    return focus != m_focus.end() && focus->second == &control;
}

std::vector<HeadlessControl*> HeadlessMessageLoop::Controls(WindowHandle window) const
{
    std::vector<HeadlessControl*> controls;
    for (HeadlessControl* control : m_controls) {
        if (control->Parent() == window) {
            controls.push_back(control);
        }
    }
    return controls;
}

// With duplicate ids in a window, the control made first wins.
HeadlessControl* HeadlessMessageLoop::FindControl(WindowHandle window, int id) const
{
    for (HeadlessControl* control : m_controls) {
        if (control->Parent() == window && control->Id() == id) {
            return control;
        }
    }
    return nullptr;
}

bool HeadlessMessageLoop::Click(Control& control)
{
    // A control not made by this loop fails the cast and the action reports false, but the queue
    // is still drained.
    auto* headless = dynamic_cast<HeadlessControl*>(&control);
    const bool taken = headless != nullptr && headless->UserClick();
    RunUntilIdle();
    return taken;
}

bool HeadlessMessageLoop::Type(Control& edit, const std::string& cp949)
{
    auto* headless = dynamic_cast<HeadlessControl*>(&edit);
    const bool taken = headless != nullptr && headless->UserType(cp949);
    RunUntilIdle();
    return taken;
}

bool HeadlessMessageLoop::Choose(Control& dropDown, int index)
{
    auto* headless = dynamic_cast<HeadlessControl*>(&dropDown);
    const bool taken = headless != nullptr && headless->UserChoose(index);
    RunUntilIdle();
    return taken;
}

bool HeadlessMessageLoop::SelectRow(Control& listView, int row)
{
    auto* headless = dynamic_cast<HeadlessControl*>(&listView);
    const bool taken = headless != nullptr && headless->UserSelectRow(row, false);
    RunUntilIdle();
    return taken;
}

bool HeadlessMessageLoop::DoubleClickRow(Control& listView, int row)
{
    auto* headless = dynamic_cast<HeadlessControl*>(&listView);
    const bool taken = headless != nullptr && headless->UserSelectRow(row, true);
    RunUntilIdle();
    return taken;
}

// Called as a window goes away. Modal loops still running for it end with -1 so that RunModal
// returns. Its queued messages are dropped, and any sender blocked on one gets 0 instead of
// waiting forever.
void HeadlessMessageLoop::Unregister(WindowHandle window)
{
    m_windows.erase(window);
    m_radioGroup.erase(window);
    m_focus.erase(window);
    std::erase_if(m_timers, [window](const auto& entry) { return entry.first.first == window; });
    m_pendingModalEnds.erase(window);
    for (auto& modal : m_modalStack) {
        if (modal.window == window && !modal.ended) {
            modal.ended = true;
            modal.code = -1;
        }
    }
    std::lock_guard lock(m_queueMutex);
    std::erase(m_knownHandles, window);
    std::erase_if(m_queue, [window](const Queued& q) {
        if (q.window != window) {
            return false;
        }
        if (q.reply != nullptr) {
            q.reply->set_value(0);
        }
        return true;
    });
}

bool HeadlessMessageLoop::PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    std::lock_guard lock(m_queueMutex);
    // Unknown or already unregistered handles are refused. The notify wakes a modal loop blocked
    // in WaitForPostFromOtherThread.
    if (std::find(m_knownHandles.begin(), m_knownHandles.end(), window) == m_knownHandles.end()) {
        return false;
    }
    m_queue.push_back({window, msg, wParam, lParam});
    m_queueSignal.notify_all();
    return true;
}

LResult HeadlessMessageLoop::Deliver(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    const auto found = m_windows.find(window);
    // Messages for a window that is gone are answered with 0 and never reach a handler.
    if (found == m_windows.end()) {
        return 0;
    }
    return found->second->Handler().OnMessage(msg, wParam, lParam);
}

// Other threads queue the message with a promise that lives on their own stack and block until the
// UI thread delivers it, or until Unregister answers 0. An unknown window gets 0 at once.
LResult HeadlessMessageLoop::SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    if (IsUiThread()) {
        return Deliver(window, msg, wParam, lParam);
    }
    std::promise<LResult> reply;
    auto answer = reply.get_future();
    {
        std::lock_guard lock(m_queueMutex);
        if (std::find(m_knownHandles.begin(), m_knownHandles.end(), window) == m_knownHandles.end()) {
            return 0;
        }
        m_queue.push_back({window, msg, wParam, lParam, &reply});
        m_queueSignal.notify_all();
    }
    return answer.get();
}

bool HeadlessMessageLoop::DeliverOneQueued()
{
    Queued next{};
    {
        // The message is copied out and the lock released before delivery, because a handler that
        // posts would otherwise lock the non-recursive mutex again.
        std::lock_guard lock(m_queueMutex);
        if (m_queue.empty()) {
            return false;
        }
        next = m_queue.front();
        m_queue.pop_front();
    }
    const LResult result = Deliver(next.window, next.msg, next.wParam, next.lParam);
    if (next.reply != nullptr) {
        next.reply->set_value(result);
    }
    return true;
}

void HeadlessMessageLoop::RunUntilIdle()
{
    // Keeps going until the queue is empty, so messages that handlers post while running are
    // delivered too.
    while (DeliverOneQueued()) {
    }
}

void HeadlessMessageLoop::SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs)
{
    if (m_windows.count(window) == 0) {
        return;
    }
    // A zero period is raised to 1 ms so the timer cannot fire again at the same instant without
    // end. Example: at clock 1000 with period 250 the first due time is 1250. Setting an existing
    // id replaces its entry, giving it a fresh due time and order.
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    m_timers[{window, id}] = Timer{period, m_clock.NowMs() + period, m_timerOrder++};
}

void HeadlessMessageLoop::KillTimer(WindowHandle window, std::uint32_t id)
{
    m_timers.erase({window, id});
}

std::optional<std::uint32_t> HeadlessMessageLoop::TimerPeriod(WindowHandle window, std::uint32_t id) const
{
    const auto found = m_timers.find({window, id});
    if (found == m_timers.end()) {
        return std::nullopt;
    }
    return found->second.periodMs;
}

// Picks the earliest due time; among equal due times the lowest order wins, which means the timer
// set or fired earliest.
std::optional<HeadlessMessageLoop::TimerKey> HeadlessMessageLoop::NextTimer() const
{
    std::optional<TimerKey> best;
    const Timer* bestTimer = nullptr;
    for (const auto& [key, timer] : m_timers) {
        if (bestTimer == nullptr || timer.dueMs < bestTimer->dueMs ||
            (timer.dueMs == bestTimer->dueMs && timer.order < bestTimer->order)) {
            best = key;
            bestTimer = &timer;
        }
    }
    return best;
}

void HeadlessMessageLoop::FireTimer(const TimerKey& key)
{
    Timer& timer = m_timers.at(key);
    // The virtual clock jumps to the due time, so a handler reads the time it was due. Example:
    // due 1250 with period 250 is next due at 1500, and the new order puts it after other timers
    // due at the same time.
    m_clock.AdvanceTo(timer.dueMs);
    // Re-armed before delivery, so a handler that kills or resets its own timer has the last word.
    timer.dueMs += timer.periodMs;
    timer.order = m_timerOrder++;
    Deliver(key.first, kMsgTimer, key.second, 0);
    RunUntilIdle();
}

void HeadlessMessageLoop::Advance(std::uint32_t ms)
{
    // The target is fixed before anything fires. Example: at clock 1000, Advance(600) with a 250
    // ms timer due at 1250 fires it at 1250 and 1500, stops because 1750 is past 1600, then sets
    // the clock to 1600. Timers due exactly at the target fire, and so do timers that handlers set
    // meanwhile if they fall due in time.
    const std::uint64_t target = m_clock.NowMs() + ms;
    RunUntilIdle();
    while (true) {
        const auto next = NextTimer();
        if (!next || m_timers.at(*next).dueMs > target) {
            break;
        }
        FireTimer(*next);
    }
    m_clock.AdvanceTo(target);
    RunUntilIdle();
}

bool HeadlessMessageLoop::WaitForPostFromOtherThread()
{
    std::unique_lock lock(m_queueMutex);
    // Waits in real time for up to kModalRealWait. Returns true once the queue holds something and
    // false on timeout.
    return m_queueSignal.wait_for(lock, kModalRealWait, [this] { return !m_queue.empty(); });
}

int HeadlessMessageLoop::RunModal(WindowHandle window)
{
    // An EndModal that came before this RunModal returns its code straight away, without entering
    // a loop.
    if (const auto pending = m_pendingModalEnds.find(window); pending != m_pendingModalEnds.end()) {
        const int code = pending->second;
        m_pendingModalEnds.erase(pending);
        return code;
    }
    if (m_windows.count(window) == 0) {
        return -1;
    }
    // The entry is reached by index, not by back(), because handlers may run nested modal loops
    // that push and pop above it. Each round tries in turn a queued message, the idle hook, the
    // next timer (moving the virtual clock) and finally a real wait; if the real wait times out,
    // the loop ends with -1.
    const size_t level = m_modalStack.size();
    m_modalStack.push_back(Modal{window});
    while (!m_modalStack[level].ended) {
        if (DeliverOneQueued()) {
            continue;
        }
        if (m_modalIdleHook) {
            m_modalIdleHook(window);
            if (m_modalStack[level].ended || DeliverOneQueued()) {
                continue;
            }
        }
        if (const auto next = NextTimer()) {
            FireTimer(*next);
            continue;
        }
        if (!WaitForPostFromOtherThread()) {
            m_modalStack[level].ended = true;
            m_modalStack[level].code = -1;
        }
    }
    const int code = m_modalStack[level].code;
    // Pops this entry along with any left above it.
    m_modalStack.resize(level);
    return code;
}

void HeadlessMessageLoop::EndModal(WindowHandle window, int code)
{
    // Finds the innermost running loop for the window. That loop and every running loop above it
    // end: the target gets the code and the ones above get -1. Example: with stack [A, B],
    // EndModal(A, 5) ends B with -1 and A with 5.
    const auto target = std::find_if(m_modalStack.rbegin(), m_modalStack.rend(),
                                     [window](const Modal& modal) { return modal.window == window && !modal.ended; });
    if (target != m_modalStack.rend()) {
        for (auto it = m_modalStack.rbegin(); it != std::next(target); ++it) {
            if (!it->ended) {
                it->code = it == target ? code : -1;
                it->ended = true;
            }
        }
        return;
    }
    // With no loop running, the code is kept for the window's next RunModal, but only while the
    // window is still alive.
    if (m_windows.count(window) != 0) {
        m_pendingModalEnds[window] = code;
    }
}

MessageBoxResult HeadlessMessageLoop::ShowMessageBox(WindowHandle owner, const std::string& text,
                                                     const std::string& caption, MessageBoxButtons buttons)
{
    // Every box is recorded before it is answered, so the answer hook can see it as the last
    // record.
    m_messageBoxes.push_back({owner, text, caption, buttons});
    if (m_messageBoxAnswer) {
        return m_messageBoxAnswer(m_messageBoxes.back());
    }
    return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::No;
}

std::unique_ptr<TrayIcon> HeadlessMessageLoop::CreateTrayIcon()
{
    // Only the last icon made is remembered; ForgetTrayIcon clears the pointer only if it is still
    // that icon.
    auto icon = std::make_unique<HeadlessTrayIcon>(*this, m_trayEmbedded);
    m_trayIcon = icon.get();
    return icon;
}

void HeadlessMessageLoop::ForgetTrayIcon(const HeadlessTrayIcon& icon)
{
    if (m_trayIcon == &icon) {
        m_trayIcon = nullptr;
    }
}

bool HeadlessMessageLoop::TrackPopupMenu(WindowHandle owner, const Menu& menu)
{
    if (m_windows.count(owner) == 0) {
        return false;
    }
    // The menu is only recorded; nothing is chosen until ChooseMenuItem.
    m_popupMenus.push_back({owner, menu});
    return true;
}

namespace {

// A disabled item with a submenu hides its whole subtree. An item that has a submenu never matches
// by its own command.
const MenuItem* FindEnabledCommand(const Menu& menu, int command)
{
    for (const MenuItem& item : menu) {
        if (!item.enabled || item.separator) {
            continue;
        }
        if (!item.submenu.empty()) {
            if (const MenuItem* found = FindEnabledCommand(item.submenu, command)) {
                return found;
            }
        } else if (item.command == command) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

bool HeadlessMessageLoop::ChooseMenuItem(int command)
{
    // Only the most recently popped-up menu is searched. The command is queued, not delivered, so
    // it reaches the owner when the queue is next drained.
    if (m_popupMenus.empty() || FindEnabledCommand(m_popupMenus.back().menu, command) == nullptr) {
        return false;
    }
    return PostMessage(m_popupMenus.back().owner, kMsgCommand, static_cast<WParam>(command), 0);
}

void HeadlessMessageLoop::SetTerminationHandler(std::function<void()> handler)
{
    m_terminationHandler = std::move(handler);
}

void HeadlessMessageLoop::Terminate()
{
    // Without a handler, Terminate does nothing.
    if (m_terminationHandler) {
        m_terminationHandler();
    }
}

bool HeadlessMessageLoop::IsUiThread() const
{
    return std::this_thread::get_id() == m_uiThread;
}

Window* HeadlessMessageLoop::FindWindow(WindowHandle window) const
{
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : found->second;
}

std::vector<WindowHandle> HeadlessMessageLoop::Windows() const
{
    std::vector<WindowHandle> handles;
    for (const auto& entry : m_windows) {
        handles.push_back(entry.first);
    }
    return handles;
}

bool HeadlessMessageLoop::SavePng(WindowHandle window, const std::string& path)
{
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    const Rect bounds = found->second->Bounds();
    // An unknown window or one with empty bounds writes no file.
    if (bounds.width <= 0 || bounds.height <= 0) {
        return false;
    }
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.width, bounds.height), &cairo_surface_destroy);
    {
        // The surface has the window's size in ARGB32. The context is released in this inner scope
        // before the surface is written out.
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
        found->second->Handler().OnPaint(cr.get());
    }
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void HeadlessMessageLoop::Click(WindowHandle window, int x, int y)
{
    // The control made last lies on top.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        HeadlessControl& control = **it;
        if (control.Parent() == window && control.Kind() != ControlKind::Label && control.IsVisible() &&
            control.Bounds().Contains(x, y)) {
            Click(control);
            return;
        }
    }
    // The queue is drained after button down and again after button up, as if the two were
    // separate user events.
    Deliver(window, kMsgLButtonDown, 0, MakePoint(x, y));
    RunUntilIdle();
    Deliver(window, kMsgLButtonUp, 0, MakePoint(x, y));
    RunUntilIdle();
}

}  // namespace platform
