#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Menu.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"

namespace platform {

enum class MessageBoxButtons { Ok, YesNo };

// The numbers are those the program's callers compare against.
enum class MessageBoxResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The user-interface thread's message loop: windows, queued and direct messages, per-window timers and
// nested modal loops. Every call except PostMessage and SendMessage belongs on the user-interface thread.
// The loop outlives its windows.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;

    virtual std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowHandler& handler) = 0;
    // A control on the window, reporting to its handler; null when the window does not exist.
    virtual std::unique_ptr<Control> CreateControl(WindowHandle parent, ControlKind kind, int id, const Rect& bounds,
                                                   const ControlOptions& options) = 0;

    // Queues a message; safe from any thread. False when the window does not exist.
    virtual bool PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) = 0;
    // Delivers at once and returns the handler's answer; 0 when the window does not exist. From another thread
    // the call waits until the user-interface thread has handled the message.
    virtual LResult SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) = 0;

    // Timer ids belong to their window; setting an id that runs already replaces it. Each expiry delivers
    // kMsgTimer with the id in wParam.
    virtual void SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs) = 0;
    virtual void KillTimer(WindowHandle window, std::uint32_t id) = 0;

    // Runs a nested loop until EndModal is called for the window; timers and queued messages keep running.
    // EndModal before the loop starts makes RunModal return at once. Ending a loop ends the loops nested inside
    // it as well; they return -1.
    virtual int RunModal(WindowHandle window) = 0;
    virtual void EndModal(WindowHandle window, int code) = 0;

    // A modal message box over the owner (0: over the desktop). Texts are CP949.
    virtual MessageBoxResult ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                                            MessageBoxButtons buttons) = 0;
    // Closes every message box being shown, as a close of its window would (Cancel, or No for a question), so
    // that a program asked to end does not wait for a listener.
    virtual void CloseMessageBoxes() = 0;

    // Called on the user-interface thread when the process is asked to terminate (SIGTERM, SIGINT).
    virtual void SetTerminationHandler(std::function<void()> handler) = 0;

    virtual bool IsUiThread() const = 0;
    // The part of the screen not taken by panels.
    virtual Rect WorkArea() const = 0;
    // The whole of the primary screen; empty when no screen can be read.
    virtual Rect ScreenBounds() const = 0;
    // The pointer on the screen.
    virtual Point CursorPosition() const = 0;

    // The notification-area icon; one program has one.
    virtual std::unique_ptr<TrayIcon> CreateTrayIcon() = 0;
    // Pops the menu up at the pointer and returns at once; a chosen item reaches the owner as kMsgCommand with
    // its command number. A menu opened before closes.
    virtual bool TrackPopupMenu(WindowHandle owner, const Menu& menu) = 0;
};

}  // namespace platform
