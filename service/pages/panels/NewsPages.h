#pragma once

#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The two advertisement views' pages: the main window's one-line advertisement ("/page/textad.html") and the
// side panel's news ("/page/newsflash.html"). Their links open a programme's visible radio or a page in the
// side panel's play-list tab; plain links open the listener's browser.
class NewsPages {
public:
    static constexpr const char* kTextAdPath = "/page/textad.html";
    static constexpr const char* kNewsPath = "/page/newsflash.html";

    explicit NewsPages(const ServiceAddresses& addresses) : m_addresses(addresses) {}

    void AddRoutes(RouteTable& routes) const;

private:
    ServiceAddresses m_addresses;
};

}  // namespace obk
