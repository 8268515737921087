#pragma once

#include <string>
#include <vector>

namespace platform {

// One line of a pop-up menu: a command, a separator, or a sub-menu (its items non-empty).
struct MenuItem {
    int command = 0;
    std::string text;  // CP949
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::vector<MenuItem> submenu;

    static MenuItem Separator()
    {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

using Menu = std::vector<MenuItem>;

}  // namespace platform
