#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/gtk/GtkWidgetOwner.h"

namespace platform {

class GtkLoopCore;

// A toplevel GtkWindow holding a drawing area, where the handler paints the client area itself and gets the
// mouse and keyboard as the program's own messages, under a layer of controls placed at pixel positions. A child
// window is the same inside a box on its parent's control layer.
class GtkTopWindow final : public Window {
public:
    GtkTopWindow(GtkLoopCore& core, const WindowOptions& options, WindowHandler& handler);
    ~GtkTopWindow() override;

    GtkTopWindow(const GtkTopWindow&) = delete;
    GtkTopWindow& operator=(const GtkTopWindow&) = delete;

    WindowHandle Handle() const override { return handle_; }
    WindowHandle Parent() const override { return parent_; }

    void SetBounds(const Rect& bounds) override;
    Rect Bounds() const override { return bounds_; }
    void Show(bool visible) override;
    bool IsVisible() const override;
    void Raise() override;
    void SetKeepAbove(bool above) override;
    bool IsKeptAbove() const override { return keptAbove_; }
    void SetOpacity(double opacity) override;
    double Opacity() const override { return opacity_; }
    void SetShape(const std::vector<Rect>& region) override;
    std::vector<Rect> Shape() const override { return shape_; }
    void SetTitle(const std::string& cp949) override;
    std::string Title() const override { return title_; }
    void Invalidate() override;
    void SetCursor(Cursor cursor) override;
    void Minimize() override;
    bool IsMinimized() const override { return minimized_; }
    void SetIcon(cairo_surface_t* image) override;

    WindowHandler& Handler() const { return handler_; }
    // The toplevel the window is, or lies in; null for a child whose parent is gone.
    GtkWindow* Native() const;
    // Where the window's controls go (see GtkControlLayer).
    GtkFixed* ControlLayer() const { return GTK_FIXED(controlLayer_); }
    // Counts the paints that reached the handler, so a caller can wait for the next one.
    unsigned PaintCount() const { return paintCount_; }
    // Writes what the X server shows of the window; the window must be mapped.
    bool SavePng(const std::string& path) const;

private:
    static GtkWidget* NewFrame(GtkLoopCore& core, const WindowOptions& options);
    void SetUpToplevel(const WindowOptions& options);
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
    LParam ClientPoint(double rootX, double rootY) const;
    bool FromControl(GdkEvent* event) const;
    static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
    static gboolean OnLeave(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnKeyUnhandled(GtkWidget* widget, GdkEventKey* event, gpointer self);
    void DeliverKey(const GdkEventKey* event) const;
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

    GtkLoopCore& core_;
    WindowHandler& handler_;
    GtkWidgetOwner window_;
    GtkWidget* area_;          // owned by window_
    GtkWidget* controlLayer_;  // owned by window_
    bool child_;
    Cursor cursor_ = Cursor::Arrow;
    WindowHandle handle_ = 0;
    WindowHandle parent_ = 0;
    Rect bounds_;
    bool keptAbove_ = false;
    // Set by Minimize itself and not only by the window manager's word: without a window manager (or with one
    // that ignores the request) the state never changes, and the program must still see the window as
    // minimized until it raises it. The window manager's later changes overrule it.
    bool minimized_ = false;
    double opacity_ = 1.0;
    std::vector<Rect> shape_;
    std::string title_;
    unsigned paintCount_ = 0;
};

}  // namespace platform
