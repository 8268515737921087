#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/service/TabMenuSchedule.h"

// The side panel's tab menu: thirty built-in items, 5501 to 5530, each known to pages by its menu name
// ("ID_T_Menu01" for 5501). The tab menu list of the service, lines "<id>;<title>;<link>", gives the items their
// titles and links; an item without a link is not offered.
class TabMenuItems {
public:
    static constexpr int kFirstId = 5501;
    static constexpr int kLastId = 5530;

    struct Item {
        int id = 0;
        std::string name;   // "ID_T_MenuNN"
        std::string title;  // CP949
        std::string link;
    };

    TabMenuItems();

    // Reads the list; a list that cannot be read leaves the items as they were, false then.
    bool FetchTabMenuList(platform::HttpSession* session);

    const Item* Find(int id) const;
    // The item a menu name or an item number written as text names; none for anything else.
    std::optional<int> IdOf(const std::string& menuId) const;
    // The items that have a link, in id order.
    std::vector<const Item*> Offered() const;
    // The offered items named for the tab menu schedule.
    std::vector<TabMenuSchedule::TabItem> ScheduleNames() const;

private:
    std::vector<Item> m_items;
};
