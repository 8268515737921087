#pragma once

#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The tab menu page, "/page/tabmenu.html?rvalue=<n>&tabid=<menu id>&skinid=<skin id>": the side panel's tabs as
// one strip of links in a row about 300 by 24 pixels, the tab named by "tabid" highlighted and the colours those
// of the skin named by "skinid". The client moves the highlight itself by calling the page's highlightTab with a
// menu id. The strip's stylesheet and script are served beside it; "rvalue" only keeps the view from showing a
// cached page and is not read.
class TabMenuStrip {
public:
    static constexpr const char* kPath = "/page/tabmenu.html";
    static constexpr const char* kStylesheetPath = "/page/tabmenu.css";
    static constexpr const char* kScriptPath = "/page/tabmenu.js";

    explicit TabMenuStrip(const ServiceAddresses& addresses) : m_addresses(addresses) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
};

}  // namespace obk
