/*
 * Implements the MessageLoop interface on GTK mostly by delegating. Window messages, timers and
 * modal loops go to the shared GtkLoopCore, controls to GtkControls, message boxes to
 * GtkMessageBoxes and termination signals to GtkTerminationSignals. Screen geometry and the
 * pointer are read from GDK's default display. Create initializes GTK before the constructor runs,
 * and the Passkey keeps construction inside Create. The extra methods at the end drive GLib's
 * default main context directly or act on the menu popped up last.
 */
#include "platform/gtk/GtkMessageLoop.h"

#include <gtk/gtk.h>

#include "platform/gtk/GtkControls.h"
#include "platform/gtk/GtkLoopCore.h"
#include "platform/gtk/GtkMessageBoxes.h"
#include "platform/gtk/GtkPopupMenu.h"
#include "platform/gtk/GtkTerminationSignals.h"
#include "platform/gtk/GtkTopWindow.h"
#include "platform/gtk/GtkTrayIcon.h"

namespace platform {

namespace {

// How long SaveWindowPng waits for the repaint it asked for.
constexpr gint64 kPaintWaitUs = 5 * G_USEC_PER_SEC;

// When no monitor is marked primary, the display's first monitor is used instead; the result is
// null only when the display reports no monitors.
GdkMonitor* PrimaryMonitor()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

}  // namespace

std::unique_ptr<GtkMessageLoop> GtkMessageLoop::Create()
{
    // Shaped, positioned, keep-above skinned windows need X11; Wayland would refuse most of it.
    gdk_set_allowed_backends("x11");
    // gtk_init_check returns false rather than exiting when no display can be opened, so the
    // caller gets null instead of a terminated process.
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    return std::make_unique<GtkMessageLoop>(Passkey{});
}

// The member order matters. controls_ keeps a reference to *core_, so core_ is built first and
// destroyed last.
GtkMessageLoop::GtkMessageLoop(Passkey)
    : core_(std::make_unique<GtkLoopCore>()),
      controls_(std::make_unique<GtkControls>(*core_)),
      boxes_(std::make_unique<GtkMessageBoxes>()),
      termination_(std::make_unique<GtkTerminationSignals>())
{
}

GtkMessageLoop::~GtkMessageLoop() = default;

std::unique_ptr<Window> GtkMessageLoop::CreateWindow(const WindowOptions& options, WindowHandler& handler)
{
    return std::make_unique<GtkTopWindow>(*core_, options, handler);
}

std::unique_ptr<Control> GtkMessageLoop::CreateControl(WindowHandle parent, ControlKind kind, int id,
                                                       const Rect& bounds, const ControlOptions& options)
{
    // A handle that names no live window gives null and no control.
    GtkTopWindow* window = core_->Find(parent);
    if (window == nullptr)
        return nullptr;
    return controls_->Create(*window, kind, id, bounds, options);
}

bool GtkMessageLoop::PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    // Post and Send may come from other threads; they go straight to the core, which locks its own
    // state.
    return core_->Post(window, msg, wParam, lParam);
}

LResult GtkMessageLoop::SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam)
{
    return core_->Send(window, msg, wParam, lParam);
}

void GtkMessageLoop::SetTimer(WindowHandle window, std::uint32_t id, std::uint32_t periodMs)
{
    core_->SetTimer(window, id, periodMs);
}

void GtkMessageLoop::KillTimer(WindowHandle window, std::uint32_t id)
{
    core_->KillTimer(window, id);
}

int GtkMessageLoop::RunModal(WindowHandle window)
{
    return core_->RunModal(window);
}

void GtkMessageLoop::EndModal(WindowHandle window, int code)
{
    core_->EndModal(window, code);
}

MessageBoxResult GtkMessageLoop::ShowMessageBox(WindowHandle owner, const std::string& text,
                                                const std::string& caption, MessageBoxButtons buttons)
{
    const GtkTopWindow* ownerWindow = core_->Find(owner);
    // If the owner handle no longer names a window, an unowned box is shown, and Show centers it
    // on screen.
    return boxes_->Show(ownerWindow != nullptr ? ownerWindow->Native() : nullptr, text, caption, buttons);
}

void GtkMessageLoop::SetTerminationHandler(std::function<void()> handler)
{
    termination_->SetHandler(std::move(handler));
}

bool GtkMessageLoop::IsUiThread() const
{
    return core_->IsUiThread();
}

// Both rectangles describe the primary monitor only, and both are empty when there is none. The
// work area leaves out space reserved by panels, while ScreenBounds gives the full geometry.
Rect GtkMessageLoop::WorkArea() const
{
    GdkMonitor* monitor = PrimaryMonitor();
    if (monitor == nullptr)
        return {};
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

Rect GtkMessageLoop::ScreenBounds() const
{
    GdkMonitor* monitor = PrimaryMonitor();
    if (monitor == nullptr)
        return {};
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

Point GtkMessageLoop::CursorPosition() const
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr)
        return {};
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

std::unique_ptr<TrayIcon> GtkMessageLoop::CreateTrayIcon()
{
    return std::make_unique<GtkTrayIcon>(*core_);
}

bool GtkMessageLoop::TrackPopupMenu(WindowHandle owner, const Menu& menu)
{
    if (core_->Find(owner) == nullptr)
        return false;
    // The menu still open goes first, so its grab is released before the new one takes its own.
    popupMenu_.reset();
    popupMenu_ = std::make_unique<GtkPopupMenu>(*core_, owner, menu);
    popupMenu_->Popup();
    return true;
}

bool GtkMessageLoop::SaveWindowPng(WindowHandle window, const std::string& path)
{
    GtkTopWindow* target = core_->Find(window);
    if (target == nullptr || !target->IsVisible())
        return false;

    // Without a compositor the X server keeps only what was drawn, so wait for a fresh paint first.
    const unsigned paintsBefore = target->PaintCount();
    target->Invalidate();
    // Example: with kPaintWaitUs at 5 seconds, the wait gives up 5,000,000 µs after this point.
    const gint64 deadline = g_get_monotonic_time() + kPaintWaitUs;
    // The window is looked up again after every iteration: a handler may have destroyed it.
    while ((target = core_->Find(window)) != nullptr && target->PaintCount() == paintsBefore &&
           g_get_monotonic_time() < deadline) {
        // The non-blocking iteration returns false when nothing was ready, and the 1 ms sleep
        // keeps the wait from spinning.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(G_USEC_PER_SEC / 1000);
    }
    // This fails both when the window was destroyed and when the deadline passed with no new
    // paint.
    if (target == nullptr || target->PaintCount() == paintsBefore)
        return false;
    // Waiting for the X server to handle every pending request lets the paint reach the screen
    // before its pixels are read.
    gdk_display_sync(gdk_display_get_default());
    return target->SavePng(path);
}

bool GtkMessageLoop::CloseMessageBox(MessageBoxResult result)
{
    return boxes_->CloseInnermost(result);
}

void GtkMessageLoop::CloseMessageBoxes()
{
    boxes_->CloseAll();
}

void GtkMessageLoop::RunUntilIdle()
{
    // The loop repeats until nothing is pending, so work scheduled during it also runs before
    // returning. That includes the next drain that GtkLoopCore schedules for each remaining queued
    // message.
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}

bool GtkMessageLoop::ChooseMenuItem(int command)
{
    // When no menu has been popped up yet, no command can be chosen.
    return popupMenu_ != nullptr && popupMenu_->Choose(command);
}

}  // namespace platform
