#pragma once

#include "service/server/AnswerText.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The lists the client's update check reads: the skin packs, the tab skins and the libraries the project
// ships, each with the address this service offers it for download.
class UpdateCatalog {
public:
    static constexpr const char* kSkinInfoPath = "/tonlet/skininfo.txt";
    static constexpr const char* kTabInfoPath = "/tonlet/tabinfo.txt";
    static constexpr const char* kLibraryInfoPath = "/tonlet/dllinfo.txt";

    explicit UpdateCatalog(const ServiceAddresses& addresses);

    void AddRoutes(RouteTable& routes) const;

private:
    AnswerText m_skins;
    AnswerText m_tabs;
    AnswerText m_libraries;
};

}  // namespace obk
