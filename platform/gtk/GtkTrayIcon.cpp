/*
 * Shows the notification-area icon through a GtkStatusIcon made on the first Add and kept until
 * destruction; Remove only hides it, so a later Add reuses the same icon and its signal
 * connections. Activation and the popup-menu signal become kMsgLButtonUp and kMsgRButtonUp, posted
 * to the stored owner as the lParam of the callback message Add stored.
 */
#include "platform/gtk/GtkTrayIcon.h"

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkLoopCore.h"
#include "platform/gtk/GtkPixbufCopy.h"

namespace platform {

namespace {

// The tooltip room of the notification area the program was written for, terminator excluded.
constexpr std::size_t kTooltipBytes = 63;

}  // namespace

GtkTrayIcon::GtkTrayIcon(GtkLoopCore& core) : core_(core) {}

GtkTrayIcon::~GtkTrayIcon()
{
    if (icon_ == nullptr)
        return;
    // Disconnected first, so no signal of the icon reaches this object while it is torn down.
    g_signal_handlers_disconnect_by_data(icon_, this);
    Remove();
    g_object_unref(icon_);
}

bool GtkTrayIcon::Add(WindowHandle owner, std::uint32_t callbackMessage, cairo_surface_t* image,
                      const std::string& tooltip)
{
    const GtkPixbufCopy pixels(image);
    // Only a non-null image that fails to copy makes Add fail, before any state changes; a null
    // image goes on.
    if (image != nullptr && pixels.Get() == nullptr)
        return false;
    owner_ = owner;
    callbackMessage_ = callbackMessage;
    // Cut to 63 bytes before the conversion to UTF-8, so the UTF-8 text may be longer; an empty
    // result clears the tooltip.
    const std::string text = util::Cp949::ToUtf8Lossy(util::Cp949::CutToBytes(tooltip, kTooltipBytes));

    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (icon_ == nullptr) {
        icon_ = gtk_status_icon_new();
        g_signal_connect(icon_, "activate", G_CALLBACK(&GtkTrayIcon::OnActivate), this);
        g_signal_connect(icon_, "popup-menu", G_CALLBACK(&GtkTrayIcon::OnPopupMenu), this);
    }
    gtk_status_icon_set_from_pixbuf(icon_, pixels.Get());
    gtk_status_icon_set_tooltip_text(icon_, text.empty() ? nullptr : text.c_str());
    gtk_status_icon_set_visible(icon_, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

void GtkTrayIcon::Remove()
{
    if (icon_ == nullptr)
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_visible(icon_, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

bool GtkTrayIcon::IsShown() const
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const bool visible = icon_ != nullptr && gtk_status_icon_get_visible(icon_);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return visible;
}

bool GtkTrayIcon::IsEmbedded() const
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const bool embedded = icon_ != nullptr && gtk_status_icon_is_embedded(icon_);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return embedded;
}

void GtkTrayIcon::OnActivate(GtkStatusIcon*, gpointer self)
{
    static_cast<const GtkTrayIcon*>(self)->PostClick(kMsgLButtonUp);
}

void GtkTrayIcon::OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer self)
{
    static_cast<const GtkTrayIcon*>(self)->PostClick(kMsgRButtonUp);
}

void GtkTrayIcon::PostClick(LParam mouseMessage) const
{
    core_.Post(owner_, callbackMessage_, 0, mouseMessage);
}

}  // namespace platform
