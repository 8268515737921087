#pragma once

#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/gtk/GtkWidgetOwner.h"

namespace platform {

class GtkLoopCore;

// A GtkMenu made from the program's menu. A chosen command is posted to the owner as kMsgCommand: its handler
// then runs after the menu has closed, and may open the next menu without pulling this one from under GTK.
class GtkPopupMenu {
public:
    GtkPopupMenu(GtkLoopCore& core, WindowHandle owner, const Menu& menu);
    ~GtkPopupMenu();

    GtkPopupMenu(const GtkPopupMenu&) = delete;
    GtkPopupMenu& operator=(const GtkPopupMenu&) = delete;

    // Shows the menu at the pointer and returns at once.
    void Popup();
    // Chooses the command as a click on its item would; false when no item of the menu that can be clicked
    // (sensitive, and reached through sensitive items) has it.
    bool Choose(int command);

private:
    void Fill(GtkMenuShell* shell, const Menu& menu);
    static void OnActivate(GtkMenuItem* item, gpointer self);

    GtkLoopCore& core_;
    const WindowHandle owner_;
    GtkWidgetOwner menu_;
    // The items that stand for a command, with it; owned by menu_.
    std::vector<std::pair<GtkWidget*, int>> commands_;
};

}  // namespace platform
