#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "platform/TrayIcon.h"

namespace platform {

class GtkLoopCore;

// The notification-area icon as a GtkStatusIcon (XEmbed). GTK has deprecated it without a replacement for X11
// trays, and it is what the desktops the program runs on still show. Clicks are posted to the owner, so they
// arrive in order with every other message.
class GtkTrayIcon final : public TrayIcon {
public:
    explicit GtkTrayIcon(GtkLoopCore& core);
    ~GtkTrayIcon() override;

    GtkTrayIcon(const GtkTrayIcon&) = delete;
    GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

    bool Add(WindowHandle owner, std::uint32_t callbackMessage, cairo_surface_t* image,
             const std::string& tooltip) override;
    void Remove() override;
    bool IsShown() const override;
    bool IsEmbedded() const override;

private:
    static void OnActivate(GtkStatusIcon* icon, gpointer self);
    static void OnPopupMenu(GtkStatusIcon* icon, guint button, guint activateTime, gpointer self);
    void PostClick(LParam mouseMessage) const;

    GtkLoopCore& core_;
    // Made by the first Add, so an icon never shown never reaches the tray.
    GtkStatusIcon* icon_ = nullptr;
    WindowHandle owner_ = 0;
    std::uint32_t callbackMessage_ = 0;
};

}  // namespace platform
