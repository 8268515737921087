#pragma once

#include "service/store/RecordedEvents.h"
#include "service/store/SessionKeys.h"

namespace obk {

class RouteTable;
class Store;

// What the client asks for the logged-in member, each request carrying the member's session key:
//   the service report ("userid", "svcid", "remark"), recorded on "/obk/recorded/bonus";
//   the gift count, "tonlet.kiwicount=<n>", and the count of new memos, "tonlet.newmsgcount=<n>";
//   the member's own programmes, "<programme id>;<title>;" per line.
// A request without a current key is refused with 403.
class MemberServicePages {
public:
    static constexpr const char* kBonusPath = "/tonlet/giftbonus";
    static constexpr const char* kGiftCountPath = "/tonlet/giftcount";
    static constexpr const char* kMemoCountPath = "/tonlet/memocount";
    static constexpr const char* kMyProgrammesPath = "/tonlet/mypgmlist.txt";

    MemberServicePages(Store& store, const SessionKeys& keys);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    SessionKeys m_keys;
    RecordedEvents m_reports;
};

}  // namespace obk
