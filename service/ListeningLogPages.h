#pragma once

#include "service/RecordedEvents.h"

namespace obk {

class RouteTable;
class Store;

// The listening logs: the client tells when a member starts and stops listening and watching, as
// "?userid=<id>&progid=<programme id>&chnid=<L, P or X>". They carry no session key (the logout's log is sent
// after the key is given up), so they are kept as sent, with the log's name, on "/obk/recorded/listening".
class ListeningLogPages {
public:
    explicit ListeningLogPages(Store& store);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    RecordedEvents m_logs;
};

}  // namespace obk
