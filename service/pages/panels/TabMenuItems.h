#pragma once

#include <span>
#include <string>
#include <string_view>

#include "service/server/ServiceAddresses.h"

namespace obk {

// The side panel's tabs, in the order of the client's tab buttons, whose ids start at 5501. The programme tabs
// open the programme on air in one of its views, the chat tab the chat rooms, and the member tabs a page of this
// service. Each tab is named by a menu id text, "ID_T_Menu<nn>" with nn its place, in the links that open it.
class TabMenuItems {
public:
    struct Item {
        int id;
        const char* title;  // UTF-8
        const char* kind;   // "mutable", "meadow" or "weblink", as the tab links name them
        const char* target;  // the programme page's view, or the path of the member page
    };

    static constexpr int kFirstId = 5501;

    static std::span<const Item> All();
    // The tabs the tab schedule opens: the day's play-list and the chat rooms.
    static const Item& Playlist();
    static const Item& Chat();
    static std::string MenuId(const Item& item);
    // The link of the tab menu list: a member tab is named by its page, every other tab by its tab link.
    static std::string ListLink(const Item& item, const ServiceAddresses& addresses);
    // The tab link, which tells the side panel which tab it opens.
    static std::string TabLink(const Item& item, const ServiceAddresses& addresses);
    // A link that opens the address in the tab instead of the tab's own page.
    static std::string WebLink(const Item& item, std::string_view address);
};

}  // namespace obk
