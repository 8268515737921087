#pragma once

#include "service/store/RecordedEvents.h"
#include "service/store/SessionKeys.h"

namespace obk {

class NotifyServer;
class RouteTable;
class Store;

// The memo window's sending, "POST /memo/write" with the member's session, "receiver" (one id, or several
// separated by "," or ";") and "content" (CP949, 1 to 2000 bytes). Every receiver the store knows gets one more
// new memo and a push of the new count on its notification connection; unknown receivers are skipped. The answer
// is "tonlet.result=ok", or "tonlet.result=fail" with a "tonlet.message" line when nobody known was named, the
// content is empty or too long, or the request has no current session (answered 200 like the member pages, with
// nothing sent). Sent memos are recorded, without the session, on "/obk/recorded/memo".
class MemoWritePage {
public:
    static constexpr const char* kPath = "/memo/write";
    static constexpr std::size_t kMostContentBytes = 2000;

    MemoWritePage(Store& store, const SessionKeys& keys, NotifyServer& notify);

    // The routes use the store and the notification server for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    SessionKeys m_keys;
    NotifyServer& m_notify;
    RecordedEvents m_memos;
};

}  // namespace obk
