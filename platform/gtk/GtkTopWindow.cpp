#include "platform/gtk/GtkTopWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkControlLayer.h"
#include "platform/gtk/GtkLoopCore.h"
#include "platform/gtk/GtkPixbufCopy.h"

namespace platform {

namespace {

LParam PointOf(double x, double y)
{
    return MakePoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// The program knows only the left and right buttons.
std::uint32_t ButtonMessage(guint button, std::uint32_t left, std::uint32_t right)
{
    if (button == GDK_BUTTON_PRIMARY)
        return left;
    if (button == GDK_BUTTON_SECONDARY)
        return right;
    return 0;
}

// GDK reports a double click as a second press followed by a synthesized double press, queued right behind
// it. The program expects the double click in place of that second press, as its original system sent it.
bool FollowedByDoubleClick(const GdkEventButton* press)
{
    const std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> next(gdk_event_peek(), &gdk_event_free);
    return next && next->type == GDK_2BUTTON_PRESS && next->button.button == press->button &&
           next->button.window == press->window;
}

}  // namespace

GtkTopWindow::GtkTopWindow(GtkLoopCore& core, const WindowOptions& options, WindowHandler& handler)
    : core_(core),
      handler_(handler),
      window_(NewFrame(core, options)),
      area_(gtk_drawing_area_new()),
      controlLayer_(GtkControlLayer::New()),
      child_(!GTK_IS_WINDOW(window_.Get())),
      parent_(options.parent),
      title_(options.title)
{
    // A child's widgets die with its parent's window, which may go first.
    g_object_ref_sink(area_);
    g_object_ref_sink(controlLayer_);
    GtkWidget* frame = window_.Get();
    if (!child_)
        SetUpToplevel(options);

    // The pointer is taken on the window itself: GDK does not always route a press to the drawing area under
    // the control layer, and whatever the controls leave comes up to the window anyway.
    gtk_widget_add_events(frame, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK);
    // The window takes the drawing area's size, whatever the controls over it.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), area_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controlLayer_);
    gtk_container_add(GTK_CONTAINER(frame), overlay);
    gtk_widget_show_all(overlay);

    g_signal_connect(area_, "draw", G_CALLBACK(&GtkTopWindow::OnDraw), this);
    g_signal_connect(frame, "button-press-event", G_CALLBACK(&GtkTopWindow::OnButtonPress), this);
    g_signal_connect(frame, "button-release-event", G_CALLBACK(&GtkTopWindow::OnButtonRelease), this);
    g_signal_connect(frame, "motion-notify-event", G_CALLBACK(&GtkTopWindow::OnMotion), this);
    g_signal_connect(frame, "leave-notify-event", G_CALLBACK(&GtkTopWindow::OnLeave), this);
    g_signal_connect(frame, "key-press-event", G_CALLBACK(&GtkTopWindow::OnKeyPress), this);
    g_signal_connect_after(frame, "key-press-event", G_CALLBACK(&GtkTopWindow::OnKeyUnhandled), this);
    if (!child_) {
        g_signal_connect(frame, "delete-event", G_CALLBACK(&GtkTopWindow::OnDelete), this);
        g_signal_connect(frame, "configure-event", G_CALLBACK(&GtkTopWindow::OnConfigure), this);
        g_signal_connect(frame, "window-state-event", G_CALLBACK(&GtkTopWindow::OnWindowState), this);
    }

    SetBounds(options.bounds);
    handle_ = core_.Register(*this);
}

// A child lies on its parent's control layer in a box with a window of its own (for its shape, cursor and
// pointer); without a parent to hold it, it becomes a toplevel like any other window.
GtkWidget* GtkTopWindow::NewFrame(GtkLoopCore& core, const WindowOptions& options)
{
    const GtkTopWindow* parent = options.child ? core.Find(options.parent) : nullptr;
    if (parent == nullptr)
        return gtk_window_new(options.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), TRUE);
    gtk_widget_set_can_focus(box, FALSE);
    gtk_fixed_put(parent->ControlLayer(), box, options.bounds.x, options.bounds.y);
    return box;
}

void GtkTopWindow::SetUpToplevel(const WindowOptions& options)
{
    GtkWindow* native = Native();
    gtk_window_set_decorated(native, options.decorated);
    gtk_window_set_skip_taskbar_hint(native, !options.showInTaskbar);
    gtk_window_set_skip_pager_hint(native, !options.showInTaskbar);
    if (options.popup) {
        gtk_window_set_type_hint(native, GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_accept_focus(native, FALSE);
    }
    gtk_window_set_title(native, util::Cp949::ToUtf8Lossy(title_).c_str());
    if (const GtkTopWindow* parent = core_.Find(parent_); parent != nullptr)
        gtk_window_set_transient_for(native, parent->Native());
}

GtkWindow* GtkTopWindow::Native() const
{
    if (!child_)
        return GTK_WINDOW(window_.Get());
    GtkWidget* top = gtk_widget_get_toplevel(window_.Get());
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GtkTopWindow::~GtkTopWindow()
{
    core_.Unregister(handle_);
    // Destroying the widget still emits events (leave, configure); none may reach this object any more.
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(window_.Get(), this);
    g_object_unref(controlLayer_);
    g_object_unref(area_);
}

void GtkTopWindow::SetBounds(const Rect& bounds)
{
    bounds_ = bounds;
    if (child_) {
        if (GtkWidget* layer = gtk_widget_get_parent(window_.Get()); GTK_IS_FIXED(layer))
            gtk_fixed_move(GTK_FIXED(layer), window_.Get(), bounds.x, bounds.y);
        if (bounds.width > 0 && bounds.height > 0) {
            gtk_widget_set_size_request(area_, bounds.width, bounds.height);
            gtk_widget_set_size_request(window_.Get(), bounds.width, bounds.height);
        }
        return;
    }
    GtkWindow* native = Native();
    gtk_window_move(native, bounds.x, bounds.y);
    if (bounds.width > 0 && bounds.height > 0) {
        // The drawing area asks for exactly the size, so the window is neither larger nor smaller.
        gtk_widget_set_size_request(area_, bounds.width, bounds.height);
        gtk_window_set_default_size(native, bounds.width, bounds.height);
        gtk_window_resize(native, bounds.width, bounds.height);
    }
}

void GtkTopWindow::Show(bool visible)
{
    if (visible)
        gtk_widget_show(window_.Get());
    else
        gtk_widget_hide(window_.Get());
}

bool GtkTopWindow::IsVisible() const
{
    return gtk_widget_get_visible(window_.Get());
}

void GtkTopWindow::Raise()
{
    // gtk_window_present would also show a hidden window; raising must not.
    if (!IsVisible())
        return;
    // Presenting would also hand a pop-up window the focus, which it must never take.
    if (child_ || gtk_window_get_window_type(Native()) == GTK_WINDOW_POPUP) {
        if (GdkWindow* own = gtk_widget_get_window(window_.Get()); own != nullptr)
            gdk_window_raise(own);
        return;
    }
    gtk_window_present(Native());
    minimized_ = false;
}

void GtkTopWindow::SetKeepAbove(bool above)
{
    keptAbove_ = above;
    if (!child_)
        gtk_window_set_keep_above(Native(), above);
}

void GtkTopWindow::SetOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    gtk_widget_set_opacity(window_.Get(), opacity_);
}

void GtkTopWindow::SetShape(const std::vector<Rect>& region)
{
    shape_ = region;
    if (region.empty()) {
        gtk_widget_shape_combine_region(window_.Get(), nullptr);
        return;
    }
    const std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)> shape(cairo_region_create(),
                                                                           &cairo_region_destroy);
    for (const Rect& rect : region) {
        const cairo_rectangle_int_t part{rect.x, rect.y, rect.width, rect.height};
        cairo_region_union_rectangle(shape.get(), &part);
    }
    gtk_widget_shape_combine_region(window_.Get(), shape.get());
}

void GtkTopWindow::SetTitle(const std::string& cp949)
{
    title_ = cp949;
    if (!child_)
        gtk_window_set_title(Native(), util::Cp949::ToUtf8Lossy(cp949).c_str());
}

void GtkTopWindow::Invalidate()
{
    gtk_widget_queue_draw(area_);
}

bool GtkTopWindow::SavePng(const std::string& path) const
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window_.Get());
    if (gdkWindow == nullptr || !gtk_widget_get_mapped(window_.Get()))
        return false;
    const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixels(
        gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow)),
        &g_object_unref);
    if (!pixels)
        return false;
    GError* failure = nullptr;
    const bool saved = gdk_pixbuf_save(pixels.get(), path.c_str(), "png", &failure, nullptr);
    const std::unique_ptr<GError, decltype(&g_error_free)> error(failure, &g_error_free);
    return saved;
}

gboolean GtkTopWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self)
{
    auto& window = *static_cast<GtkTopWindow*>(self);
    ++window.paintCount_;
    window.handler_.OnPaint(cr);
    return TRUE;
}

// Events come from the window or from any widget inside it, each in its own coordinates; the screen position
// puts them all in the window's.
LParam GtkTopWindow::ClientPoint(double rootX, double rootY) const
{
    gint originX = 0;
    gint originY = 0;
    if (GdkWindow* native = gtk_widget_get_window(window_.Get()); native != nullptr)
        gdk_window_get_origin(native, &originX, &originY);
    return PointOf(rootX - originX, rootY - originY);
}

// What a control did not take itself still comes up to the window; it is the control's, not the window's.
bool GtkTopWindow::FromControl(GdkEvent* event) const
{
    GtkWidget* source = gtk_get_event_widget(event);
    return source != nullptr && (source == controlLayer_ || gtk_widget_is_ancestor(source, controlLayer_));
}

gboolean GtkTopWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    if (window.FromControl(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    std::uint32_t msg = 0;
    if (event->type == GDK_BUTTON_PRESS && !FollowedByDoubleClick(event))
        msg = ButtonMessage(event->button, kMsgLButtonDown, kMsgRButtonDown);
    else if (event->type == GDK_2BUTTON_PRESS)
        msg = ButtonMessage(event->button, kMsgLButtonDblClk, kMsgRButtonDown);
    if (msg != 0)
        window.core_.Deliver(window.handle_, msg, 0, window.ClientPoint(event->x_root, event->y_root));
    return TRUE;
}

gboolean GtkTopWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    if (window.FromControl(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    const std::uint32_t msg = ButtonMessage(event->button, kMsgLButtonUp, kMsgRButtonUp);
    if (msg != 0)
        window.core_.Deliver(window.handle_, msg, 0, window.ClientPoint(event->x_root, event->y_root));
    return TRUE;
}

gboolean GtkTopWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    if (window.FromControl(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    window.core_.Deliver(window.handle_, kMsgMouseMove, 0, window.ClientPoint(event->x_root, event->y_root));
    return TRUE;
}

gboolean GtkTopWindow::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    // Moving onto a control or the drawing area stays inside the window.
    if (event->detail == GDK_NOTIFY_INFERIOR)
        return FALSE;
    window.core_.Deliver(window.handle_, kMsgMouseLeave, 0, 0);
    return FALSE;
}

gboolean GtkTopWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    // A focused control gets the key first, and the window's own key handling (focus moves) after it; only
    // what both leave reaches the handler, through OnKeyUnhandled.
    if (GtkWindow* top = window.Native(); top == nullptr || gtk_window_get_focus(top) != nullptr)
        return FALSE;
    window.DeliverKey(event);
    return TRUE;
}

gboolean GtkTopWindow::OnKeyUnhandled(GtkWidget*, GdkEventKey* event, gpointer self)
{
    static_cast<const GtkTopWindow*>(self)->DeliverKey(event);
    return TRUE;
}

void GtkTopWindow::DeliverKey(const GdkEventKey* event) const
{
    WParam key = event->keyval;
    if (event->keyval == GDK_KEY_Escape)
        key = kKeyEscape;
    else if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
             event->keyval == GDK_KEY_ISO_Enter)
        key = kKeyReturn;
    core_.Deliver(handle_, kMsgKeyDown, key, 0);
}

gboolean GtkTopWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    const auto& window = *static_cast<const GtkTopWindow*>(self);
    window.core_.Deliver(window.handle_, kMsgClose, 0, 0);
    // The owner of the Window object decides whether the window goes away.
    return TRUE;
}

gboolean GtkTopWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self)
{
    auto& window = *static_cast<GtkTopWindow*>(self);
    window.bounds_ = {event->x, event->y, event->width, event->height};
    return FALSE;
}

gboolean GtkTopWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self)
{
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0)
        return FALSE;
    GtkTopWindow& window = *static_cast<GtkTopWindow*>(self);
    const bool minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    // Raise clears the flag first, so only a restore the program did not ask for is reported.
    const bool restoredByUser = window.minimized_ && !minimized;
    window.minimized_ = minimized;
    if (restoredByUser)
        window.core_.Post(window.handle_, kMsgRestored, 0, 0);
    return FALSE;
}

void GtkTopWindow::SetCursor(Cursor cursor)
{
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    GdkWindow* native = gtk_widget_get_window(area_);
    if (native == nullptr)
        return;
    if (cursor == Cursor::Arrow) {
        gdk_window_set_cursor(native, nullptr);
        return;
    }
    GdkCursor* hand = gdk_cursor_new_from_name(gdk_window_get_display(native), "pointer");
    gdk_window_set_cursor(native, hand);
    if (hand != nullptr)
        g_object_unref(hand);
}

void GtkTopWindow::Minimize()
{
    if (child_)
        return;
    minimized_ = true;
    gtk_window_iconify(Native());
}

void GtkTopWindow::SetIcon(cairo_surface_t* image)
{
    // An image that cannot be copied leaves the window without an icon, as no image does.
    if (child_)
        return;
    const GtkPixbufCopy icon(image);
    gtk_window_set_icon(Native(), icon.Get());
}

}  // namespace platform
