#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/VirtualClock.h"

namespace platform {

class HeadlessWindow;
class HeadlessTrayIcon;

struct MessageBoxRecord {
    WindowHandle owner = 0;
    std::string text;
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
};

// A message loop without a display, driven by a test on the thread that created it. Time is virtual: timers
// fire only when the test advances the clock, or when a modal loop has nothing else to do (then it moves the
// clock to the next timer). Windows paint into image surfaces.
class HeadlessMessageLoop : public MessageLoop {
public:
    using MessageBoxAnswer = std::function<MessageBoxResult(const MessageBoxRecord&)>;
    using ModalIdleHook = std::function<void(WindowHandle modalWindow)>;

    explicit HeadlessMessageLoop(VirtualClock& clock);
    ~HeadlessMessageLoop() override;

    std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowHandler& handler) override;
    std::unique_ptr<Control> CreateControl(WindowHandle parent, ControlKind kind, int id, const Rect& bounds,
                                           const ControlOptions& options) override;
    bool PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) override;
    LResult SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) override;
    void SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs) override;
    void KillTimer(WindowHandle window, std::uint32_t id) override;
    int RunModal(WindowHandle window) override;
    void EndModal(WindowHandle window, int code) override;
    MessageBoxResult ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                                    MessageBoxButtons buttons) override;
    // Boxes here are answered as soon as they are shown, so none is ever open.
    void CloseMessageBoxes() override {}
    void SetTerminationHandler(std::function<void()> handler) override;
    bool IsUiThread() const override;
    Rect WorkArea() const override { return m_workArea; }
    Rect ScreenBounds() const override { return m_screen; }
    Point CursorPosition() const override { return m_cursor; }
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    bool TrackPopupMenu(WindowHandle owner, const Menu& menu) override;

    // Test controls.
    // Delivers every queued message, including those that handlers queue meanwhile.
    void RunUntilIdle();
    // Moves the clock forward, firing due timers in time order with the queued messages in between.
    void Advance(std::uint32_t ms);
    // Without an answer, OK boxes answer Ok and Yes/No boxes answer No.
    void SetMessageBoxAnswer(MessageBoxAnswer answer) { m_messageBoxAnswer = std::move(answer); }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    // Called whenever a modal loop has nothing to deliver, before the clock moves on by itself.
    void SetModalIdleHook(ModalIdleHook hook) { m_modalIdleHook = std::move(hook); }
    // Asks the termination handler, as a signal would.
    void Terminate();
    void SetWorkArea(const Rect& area) { m_workArea = area; }
    void SetScreenBounds(const Rect& screen) { m_screen = screen; }
    void SetCursorPosition(Point cursor) { m_cursor = cursor; }
    // Whether the tray icons made from now on are shown by a notification area.
    void SetTrayEmbedded(bool embedded) { m_trayEmbedded = embedded; }
    // The last tray icon made; null before the first.
    HeadlessTrayIcon* LastTrayIcon() const { return m_trayIcon; }
    struct PopupRecord {
        WindowHandle owner;
        Menu menu;
    };
    const std::vector<PopupRecord>& PopupMenus() const { return m_popupMenus; }
    // Picks an enabled command of the last menu popped up, as a click on it would; false when the menu has no
    // such enabled item.
    bool ChooseMenuItem(int command);

    Window* FindWindow(WindowHandle window) const;
    std::vector<WindowHandle> Windows() const;
    std::optional<std::uint32_t> TimerPeriod(WindowHandle window, std::uint32_t id) const;
    int ModalDepth() const { return static_cast<int>(m_modalStack.size()); }
    // Paints the window as it would show and writes a PNG.
    bool SavePng(WindowHandle window, const std::string& path);
    // A left click at a point of the window: button down then button up. A shown control other than a label
    // takes the click there instead, as it would on the screen.
    void Click(WindowHandle window, int x, int y);

    // The live controls of a window in the order they were made; one of them by id (null when none).
    std::vector<HeadlessControl*> Controls(WindowHandle window) const;
    HeadlessControl* FindControl(WindowHandle window, int id) const;
    // What a user does to a control. Each is false when the control would not take it (another kind, hidden,
    // disabled, read-only, no such item or row); notifications reach the window at once, queued messages
    // follow.
    bool Click(Control& control);
    // Types one character after the other at the end of an edit: a character that would pass the byte limit
    // is refused and the next one tried, "\n" is the Return key. True when every character was taken.
    bool Type(Control& edit, const std::string& cp949);
    bool Choose(Control& dropDown, int index);
    // A click on a list view row: it becomes the selection, then the click is reported.
    bool SelectRow(Control& listView, int row);
    bool DoubleClickRow(Control& listView, int row);

    VirtualClock& Clock() { return m_clock; }

private:
    friend class HeadlessControl;
    friend class HeadlessWindow;
    friend class HeadlessTrayIcon;

    struct Queued {
        WindowHandle window;
        std::uint32_t msg;
        WParam wParam;
        LParam lParam;
        std::promise<LResult>* reply = nullptr;  // a message sent from another thread, waiting for its answer
    };
    struct Timer {
        std::uint32_t periodMs;
        std::uint64_t dueMs;
        std::uint64_t order;
    };
    struct Modal {
        WindowHandle window;
        bool ended = false;
        int code = 0;
    };
    using TimerKey = std::pair<WindowHandle, std::uint32_t>;

    void Unregister(WindowHandle window);
    void ForgetTrayIcon(const HeadlessTrayIcon& icon);
    void UnregisterControl(const HeadlessControl& control);
    void UncheckOtherRadios(const HeadlessControl& checked);
    void SetFocus(HeadlessControl& control);
    bool HasFocus(const HeadlessControl& control) const;
    LResult Deliver(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);
    bool DeliverOneQueued();
    std::optional<TimerKey> NextTimer() const;
    void FireTimer(const TimerKey& key);
    bool WaitForPostFromOtherThread();

    VirtualClock& m_clock;
    std::thread::id m_uiThread;
    std::map<WindowHandle, HeadlessWindow*> m_windows;
    WindowHandle m_nextHandle = 1;
    std::vector<HeadlessControl*> m_controls;
    std::map<WindowHandle, HeadlessControl*> m_focus;
    // Per window, the group the next radio joins unless it starts one.
    std::map<WindowHandle, int> m_radioGroup;
    int m_radioGroupCount = 0;

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueSignal;
    std::deque<Queued> m_queue;
    std::vector<WindowHandle> m_knownHandles;  // guarded by m_queueMutex, for PostMessage from other threads

    std::map<TimerKey, Timer> m_timers;
    std::uint64_t m_timerOrder = 0;
    std::vector<Modal> m_modalStack;
    std::map<WindowHandle, int> m_pendingModalEnds;

    std::vector<MessageBoxRecord> m_messageBoxes;
    MessageBoxAnswer m_messageBoxAnswer;
    ModalIdleHook m_modalIdleHook;
    std::function<void()> m_terminationHandler;
    Rect m_screen{0, 0, 1280, 1024};
    Rect m_workArea{0, 0, 1280, 1024 - 40};
    Point m_cursor;
    bool m_trayEmbedded = true;
    HeadlessTrayIcon* m_trayIcon = nullptr;
    std::vector<PopupRecord> m_popupMenus;
};

}  // namespace platform
