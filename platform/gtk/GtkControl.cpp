/*
 * Implements the part every GTK control shares. The constructor sinks the widget and puts it on
 * the window's GtkFixed layer, and Place finishes a kind's construction once its widget tree
 * exists. Restyle rebuilds one CSS provider per control from the font and colour fields whenever
 * one changes. Connect and Hold record signal handlers and extra objects, so the destructor can
 * disconnect and release them whatever the window has already destroyed. Command and Notify reach
 * the parent window through the loop core and are dropped while a ProgramChange guard is alive.
 */
#include "platform/gtk/GtkControl.h"

#include <string>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkLoopCore.h"

namespace platform {

namespace {

// Restyle's per-control rules select this class, so font and colours land only on the node Place
// marks, while the compact rules reach every button and entry in the tree.
constexpr const char* kStyledClass = "velomira-control";

// Skinned dialogs give their controls the small sizes of the program's original system; the theme's paddings
// and minimum sizes would leave no room for the text, or for a list's scroll bar, there.
constexpr const char* kCompactCss =
    "button, entry { min-height: 0; min-width: 0; padding-top: 0; padding-bottom: 0; }\n"
    "button { padding-left: 4px; padding-right: 4px; }\n"
    "scrollbar.vertical slider { min-height: 16px; }\n"
    "scrollbar.horizontal slider { min-width: 16px; }\n";

// Red 255, green 0, blue 16 gives rgb(255,0,16).
std::string CssColour(Colour colour)
{
    return "rgb(" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue) + ")";
}

// A font name goes into a quoted CSS string; quotes and escapes have no place in one.
std::string CssFontFamily(const std::string& cp949)
{
    std::string family;
    // Converts first, then drops characters, so a face written a"b\c becomes abc.
    for (const char c : util::Cp949::ToUtf8Lossy(cp949)) {
        if (c != '"' && c != '\\' && c != '\n')
            family.push_back(c);
    }
    return family;
}

// Has the GtkCallback shape, so gtk_container_forall can recurse with it; application priority
// puts these rules above the theme's.
void AddProviderToTree(GtkWidget* widget, gpointer provider)
{
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Internal children too: a drop-down's button is one.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), &AddProviderToTree, provider);
}

}  // namespace

// g_object_ref_sink turns the floating reference into the control's own, released in the
// destructor; css_ holds no rules until Place calls Restyle.
GtkControl::GtkControl(const Site& site, ControlKind kind, GtkWidget* widget)
    : core_(site.core),
      parent_(site.parent),
      id_(site.id),
      kind_(kind),
      widget_(GTK_WIDGET(g_object_ref_sink(widget))),
      css_(gtk_css_provider_new())
{
    // Placed at 0,0 for now; SetBounds in Place moves it.
    gtk_fixed_put(site.layer, widget_, 0, 0);
}

GtkControl::~GtkControl()
{
    // A window destroyed first took the handlers with its widgets.
    for (const auto& [instance, handler] : handlers_) {
        // The check can look at the instance because Connect held it, so the pointer still names a
        // live object.
        if (g_signal_handler_is_connected(instance, handler))
            g_signal_handler_disconnect(instance, handler);
    }
    // Destroying removes the widget from the layer and drops its references; the unref then gives
    // back the one taken at construction.
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
    // Held objects go last, after the widget they belong to.
    for (const gpointer object : held_)
        g_object_unref(object);
    g_object_unref(css_);
}

// The class and provider must be in place before Restyle loads rules. show_all makes every child
// visible, and only then does Show set the top widget to options.visible, so a control made hidden
// shows complete on a later Show.
void GtkControl::Place(const Rect& bounds, const ControlOptions& options, GtkWidget* styled, GtkWidget* focus)
{
    focus_ = focus;
    gtk_style_context_add_class(gtk_widget_get_style_context(styled), kStyledClass);
    AddProviderToTree(widget_, css_);
    Restyle();
    SetBounds(bounds);
    gtk_widget_show_all(widget_);
    Show(options.visible);
    Enable(options.enabled);
}

void GtkControl::Hold(gpointer object)
{
    // Each reference is released once, in the destructor.
    held_.push_back(g_object_ref(object));
}

void GtkControl::Connect(gpointer instance, const char* signal, GCallback callback, gpointer data, bool after)
{
    Hold(instance);
    const gulong handler = after ? g_signal_connect_after(instance, signal, callback, data)
                                 : g_signal_connect(instance, signal, callback, data);
    // The handler id is kept with its instance, so the destructor can find and disconnect it.
    handlers_.emplace_back(instance, handler);
}

void GtkControl::Show(bool visible)
{
    gtk_widget_set_visible(widget_, visible);
}

bool GtkControl::IsVisible() const
{
    return gtk_widget_get_visible(widget_);
}

void GtkControl::Enable(bool enabled)
{
    gtk_widget_set_sensitive(widget_, enabled);
}

bool GtkControl::IsEnabled() const
{
    return gtk_widget_get_sensitive(widget_);
}

void GtkControl::SetBounds(const Rect& bounds)
{
    bounds_ = bounds;
    gtk_widget_set_size_request(widget_, bounds.width, bounds.height);
    // Without a GtkFixed parent only the size request applies, and bounds_ still records the
    // position.
    if (GtkWidget* layer = gtk_widget_get_parent(widget_); layer != nullptr && GTK_IS_FIXED(layer))
        gtk_fixed_move(GTK_FIXED(layer), widget_, bounds.x, bounds.y);
}

void GtkControl::SetFont(const ControlFont& font)
{
    font_ = font;
    Restyle();
}

void GtkControl::SetTextColour(Colour colour)
{
    textColour_ = colour;
    Restyle();
}

void GtkControl::SetBackgroundColour(std::optional<Colour> colour)
{
    backgroundColour_ = colour;
    Restyle();
}

void GtkControl::Focus()
{
    // The guard keeps focus signals raised by this grab from notifying the window.
    const ProgramChange change(*this);
    if (focus_ != nullptr && IsVisible() && IsEnabled())
        gtk_widget_grab_focus(focus_);
}

bool GtkControl::HasFocus() const
{
    return focus_ != nullptr && gtk_widget_is_focus(focus_);
}

// Left and any value outside the switch fall through to 0.
gfloat GtkControl::XAlignOf(TextAlign align)
{
    switch (align) {
    case TextAlign::Center:
        return 0.5F;
    case TextAlign::Right:
        return 1.0F;
    case TextAlign::Left:
        break;
    }
    return 0.0F;
}

GtkJustification GtkControl::JustificationOf(TextAlign align)
{
    switch (align) {
    case TextAlign::Center:
        return GTK_JUSTIFY_CENTER;
    case TextAlign::Right:
        return GTK_JUSTIFY_RIGHT;
    case TextAlign::Left:
        break;
    }
    return GTK_JUSTIFY_LEFT;
}

// Each call rebuilds the whole sheet, compact rules included, and reloads the provider with it.
// Face Sans, 12 px and bold give .velomira-control {font-family: "Sans";font-size:
// 12px;font-weight: bold;}.
void GtkControl::Restyle()
{
    std::string own;
    if (!font_.face.empty())
        own += "font-family: \"" + CssFontFamily(font_.face) + "\";";
    // Zero or a negative size leaves the theme's size.
    if (font_.pixelSize > 0)
        own += "font-size: " + std::to_string(font_.pixelSize) + "px;";
    if (font_.bold)
        own += "font-weight: bold;";
    if (textColour_)
        own += "color: " + CssColour(*textColour_) + ";";
    std::string css = kCompactCss;
    css += std::string(".") + kStyledClass + " {" + own + "}\n";
    if (backgroundColour_) {
        // A text view paints its text area itself, over the node that carries the class.
        css += std::string(".") + kStyledClass + ", ." + kStyledClass + " text { background-color: " +
               CssColour(*backgroundColour_) + "; background-image: none; }\n";
    }
    GError* failure = nullptr;
    // A parse error is freed and otherwise ignored.
    gtk_css_provider_load_from_data(css_, css.c_str(), -1, &failure);
    if (failure != nullptr)
        g_error_free(failure);
}

void GtkControl::Command(std::uint16_t code) const
{
    // Nothing is sent while a ProgramChange is alive, so changes the program makes itself reach no
    // handler.
    if (!programChange_)
        core_.Deliver(parent_, kMsgCommand, MakeCommand(code, id_), 0);
}

void GtkControl::Notify(LParam code) const
{
    if (!programChange_)
        core_.Deliver(parent_, kMsgNotify, static_cast<WParam>(id_), code);
}

void GtkControl::ReturnKey() const
{
    // Unlike Command and Notify, this is sent even during a ProgramChange.
    core_.Deliver(parent_, kMsgKeyDown, kKeyReturn, 0);
}

}  // namespace platform
