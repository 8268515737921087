#pragma once

#include "service/store/RecordedEvents.h"
#include "service/store/SessionKeys.h"

namespace obk {

class RouteTable;
class Store;

// The listening logs: the client tells when a member starts and stops listening and watching, as
// "?userid=<id>&progid=<programme id>&chnid=<L, P or X>" with the member's session, so nobody can log for
// someone else (the log that ends a session is sent before the session is given up). They are kept, with the
// log's name, on "/obk/recorded/listening".
class ListeningLogPages {
public:
    ListeningLogPages(Store& store, const SessionKeys& keys);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    RecordedEvents m_logs;
    SessionKeys m_keys;
};

}  // namespace obk
