#pragma once

#include "service/store/RecordedEvents.h"
#include "service/store/SessionKeys.h"

namespace obk {

class RouteTable;
class Store;

// The member service's login, logout and session-key notice.
//
// The login takes the form "uid=<id>&pwd=<password>" and answers "tonlet.login=<code>" on the first line, as
// the client reads the first line that begins with "tonlet.login" even when it is "tonlet.logintype". After
// "ok" come the member's name, the login type, whether the member has agreed to the terms ("yes" or "no") and
// a new session key; the other codes are "fallNotExistID" (no such id, in the client's spelling), "failPW",
// and, for members who gave the right password, "failBlackID" and "failSecedingID". A login the service cannot
// complete answers 500 without a code, which the client reports as an unreachable login server.
//
// The logout revokes the key it is sent with and answers "tonlet.logout=ok", or "fail" with 403 for a key that
// is not current. The session-key notice is recorded on "/obk/recorded/otplogin".
class LoginPages {
public:
    static constexpr const char* kLoginPath = "/tonlet/login";
    static constexpr const char* kLogoutPath = "/tonlet/logout";
    static constexpr const char* kNoticePath = "/tonlet/otplogin";

    LoginPages(Store& store, const SessionKeys& keys);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    SessionKeys m_keys;
    RecordedEvents m_notices;
};

}  // namespace obk
