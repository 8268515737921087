/*
 * Builds the tab menu once from TabMenuItems::All. Each item gives one id;title;link line, with
 * its link resolved through the addresses, and the finished menu is registered as a fixed answer.
 */
#include "service/pages/descriptor/TabMenuPage.h"

#include <string>

#include "service/pages/panels/TabMenuItems.h"
#include "service/server/RouteTable.h"

namespace obk {

TabMenuPage::TabMenuPage(const ServiceAddresses& addresses)
{
    for (const TabMenuItems::Item& item : TabMenuItems::All()) {
        m_menu.Fields({std::to_string(item.id), item.title, TabMenuItems::ListLink(item, addresses)});
    }
}

void TabMenuPage::AddRoutes(RouteTable& routes) const
{
    routes.GetFixed(kPath, m_menu);
}

}  // namespace obk
