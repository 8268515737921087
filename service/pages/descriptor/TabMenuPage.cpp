#include "service/pages/descriptor/TabMenuPage.h"

#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct Item {
    const char* id;
    const char* name;
    const char* path;
};

constexpr Item kItems[] = {
    {"5501", "선곡표", "/tab/playlist.html"},
    {"5502", "게시판", "/tab/board.html"},
    {"5503", "초원톡", "/tab/chat.html"},
    {"5504", "쪽지", "/tab/memo.html"},
    {"5505", "선물", "/tab/gift.html"},
};

}  // namespace

TabMenuPage::TabMenuPage(const ServiceAddresses& addresses)
{
    for (const Item& item : kItems) {
        m_menu.Fields({item.id, item.name, addresses.Http(item.path)});
    }
}

void TabMenuPage::AddRoutes(RouteTable& routes) const
{
    routes.GetFixed(kPath, m_menu);
}

}  // namespace obk
