#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

// What a window does with the messages that reach it. Called on the user-interface thread only.
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) = 0;
    // Paints the whole client area; the context is clipped to what needs repainting.
    virtual void OnPaint(cairo_t* cr) { (void)cr; }
};

struct WindowOptions {
    WindowHandle parent = 0;
    std::string title;  // CP949
    Rect bounds;
    bool decorated = false;  // skinned windows draw their own frame
    bool showInTaskbar = true;
    // Left alone by the window manager and never focused, though the pointer reaches it: tooltips, the
    // notification balloon.
    bool popup = false;
    // Lies inside its parent's client area at `bounds` (in the parent's client coordinates) and moves with it:
    // the panels that skinned windows hold. Title, task bar, keeping above and minimising mean nothing to it.
    bool child = false;
};

// A top-level window. Destroying the object destroys the window, kills its timers and drops the messages
// still queued for it.
class Window {
public:
    virtual ~Window() = default;

    virtual WindowHandle Handle() const = 0;
    virtual WindowHandle Parent() const = 0;

    virtual void SetBounds(const Rect& bounds) = 0;
    virtual Rect Bounds() const = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Raise() = 0;
    virtual void SetKeepAbove(bool above) = 0;
    virtual bool IsKeptAbove() const = 0;
    // 0.0 (invisible) to 1.0 (opaque).
    virtual void SetOpacity(double opacity) = 0;
    virtual double Opacity() const = 0;
    // The window keeps only the union of these rectangles; an empty list removes the shape.
    virtual void SetShape(const std::vector<Rect>& region) = 0;
    virtual std::vector<Rect> Shape() const = 0;
    virtual void SetTitle(const std::string& cp949) = 0;
    virtual std::string Title() const = 0;
    // Schedules a repaint of the whole window.
    virtual void Invalidate() = 0;
    enum class Cursor { Arrow, Hand };
    virtual void SetCursor(Cursor cursor) = 0;
    // Shows the window as an icon of the task bar (it stays visible, so the listener can bring it back).
    virtual void Minimize() = 0;
    virtual bool IsMinimized() const = 0;
    // The window's icon; the image is copied.
    virtual void SetIcon(cairo_surface_t* image) = 0;
};

}  // namespace platform
