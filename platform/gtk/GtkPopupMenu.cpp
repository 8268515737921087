#include "platform/gtk/GtkPopupMenu.h"

#include <memory>
#include <string>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkLoopCore.h"

namespace platform {

namespace {

// A sub-menu lives in a window of its own and does not inherit the sensitivity of the item that opens it, so
// the items leading to it count as well.
bool CanBeClicked(GtkWidget* item)
{
    while (item != nullptr) {
        if (!gtk_widget_get_sensitive(item))
            return false;
        GtkWidget* shell = gtk_widget_get_parent(item);
        item = GTK_IS_MENU(shell) ? gtk_menu_get_attach_widget(GTK_MENU(shell)) : nullptr;
    }
    return true;
}

}  // namespace

GtkPopupMenu::GtkPopupMenu(GtkLoopCore& core, WindowHandle owner, const Menu& menu)
    : core_(core), owner_(owner), menu_(gtk_menu_new())
{
    Fill(GTK_MENU_SHELL(menu_.Get()), menu);
}

GtkPopupMenu::~GtkPopupMenu()
{
    for (const auto& [item, command] : commands_)
        g_signal_handlers_disconnect_by_data(item, this);
}

void GtkPopupMenu::Fill(GtkMenuShell* shell, const Menu& menu)
{
    for (const MenuItem& entry : menu) {
        GtkWidget* item = nullptr;
        if (entry.separator) {
            item = gtk_separator_menu_item_new();
        } else {
            const std::string label = util::Cp949::ToUtf8Lossy(entry.text);
            if (entry.checked) {
                item = gtk_check_menu_item_new_with_label(label.c_str());
                // Set before any handler is connected: the toggle it causes is no choice of the user.
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            } else {
                item = gtk_menu_item_new_with_label(label.c_str());
            }
            gtk_widget_set_sensitive(item, entry.enabled);
            if (!entry.submenu.empty()) {
                GtkWidget* submenu = gtk_menu_new();
                Fill(GTK_MENU_SHELL(submenu), entry.submenu);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
            } else {
                g_signal_connect(item, "activate", G_CALLBACK(&GtkPopupMenu::OnActivate), this);
                commands_.emplace_back(item, entry.command);
            }
        }
        gtk_widget_show(item);
        gtk_menu_shell_append(shell, item);
    }
}

void GtkPopupMenu::Popup()
{
    // The program opens its menus from posted messages, when GTK has no current event to place the menu by
    // and take its grab from; an event at the pointer stands in for it.
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    const std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> trigger(gdk_event_new(GDK_BUTTON_RELEASE),
                                                                       &gdk_event_free);
    // The event lets go of its window when freed.
    trigger->button.window =
        GDK_WINDOW(g_object_ref(gdk_screen_get_root_window(gdk_display_get_default_screen(display))));
    trigger->button.time = gtk_get_current_event_time();
    gdk_event_set_device(trigger.get(), pointer);
    gtk_menu_popup_at_pointer(GTK_MENU(menu_.Get()), trigger.get());
}

bool GtkPopupMenu::Choose(int command)
{
    for (const auto& [item, itemCommand] : commands_) {
        if (itemCommand == command && CanBeClicked(item)) {
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(item)), item, TRUE);
            return true;
        }
    }
    return false;
}

void GtkPopupMenu::OnActivate(GtkMenuItem* item, gpointer self)
{
    const auto& menu = *static_cast<const GtkPopupMenu*>(self);
    for (const auto& [commandItem, command] : menu.commands_) {
        if (commandItem == GTK_WIDGET(item)) {
            menu.core_.Post(menu.owner_, kMsgCommand, static_cast<WParam>(command), 0);
            return;
        }
    }
}

}  // namespace platform
