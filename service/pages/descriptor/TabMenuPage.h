#pragma once

#include "service/server/AnswerText.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The items of the side panel's tab menu, one line each: "<item id>;<name>;<link>;". The ids are those of
// the client's tab buttons, which start at 5501; a link is a tab link, or the address of a member tab's page.
class TabMenuPage {
public:
    static constexpr const char* kPath = "/tonlet/tabmenu.txt";

    explicit TabMenuPage(const ServiceAddresses& addresses);

    void AddRoutes(RouteTable& routes) const;

private:
    AnswerText m_menu;
};

}  // namespace obk
