#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/MessageLoop.h"

namespace platform {

class GtkControls;
class GtkLoopCore;
class GtkMessageBoxes;
class GtkPopupMenu;
class GtkTerminationSignals;

// The message loop on GTK 3 over X11, driven by GLib's default main context. Its windows, controls and tray
// icon must be destroyed before the loop.
class GtkMessageLoop final : public MessageLoop {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Opens the X display and becomes the loop of the calling thread; null when no display can be opened.
    static std::unique_ptr<GtkMessageLoop> Create();

    explicit GtkMessageLoop(Passkey);
    ~GtkMessageLoop() override;

    GtkMessageLoop(const GtkMessageLoop&) = delete;
    GtkMessageLoop& operator=(const GtkMessageLoop&) = delete;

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
    void SetTerminationHandler(std::function<void()> handler) override;
    bool IsUiThread() const override;
    Rect WorkArea() const override;
    Rect ScreenBounds() const override;
    Point CursorPosition() const override;
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    bool TrackPopupMenu(WindowHandle owner, const Menu& menu) override;

    // Repaints the window and writes what the screen then shows of it as PNG; false when the window is
    // unknown or not shown, or the file cannot be written.
    bool SaveWindowPng(WindowHandle window, const std::string& path);
    // Answers the innermost message box being shown; false when none is.
    bool CloseMessageBox(MessageBoxResult result);
    void CloseMessageBoxes() override;
    // Handles whatever is ready now and returns without waiting.
    void RunUntilIdle();
    // Chooses a command of the menu popped up last, as a click on its item would; false when the menu has no
    // item for it that can be clicked.
    bool ChooseMenuItem(int command);

private:
    // The browser views go on the windows' control layers, which only the loop's core can find by handle.
    friend class GtkWebSystem;

    std::unique_ptr<GtkLoopCore> core_;
    std::unique_ptr<GtkControls> controls_;
    std::unique_ptr<GtkMessageBoxes> boxes_;
    std::unique_ptr<GtkTerminationSignals> termination_;
    // The menu popped up last, kept until the next one replaces it.
    std::unique_ptr<GtkPopupMenu> popupMenu_;
};

}  // namespace platform
