#pragma once

#include "service/store/SessionKeys.h"

namespace obk {

class RouteTable;
class Store;

// The member pages the login dialog and the main window open in the listener's browser or a popup: joining,
// finding a forgotten account, the member's own information and the terms, whose two links answer the
// client's question whether the member agrees: agreeing, or closing the terms' popup without agreeing.
class MemberPages {
public:
    static constexpr const char* kRegisterPath = "/member/register.html";
    static constexpr const char* kFindAccountPath = "/member/findaccount.html";
    static constexpr const char* kInfoPath = "/member/info.html";
    static constexpr const char* kAgreementPath = "/member/agreement.html";

    MemberPages(Store& store, const SessionKeys& keys);

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
    SessionKeys m_keys;
};

}  // namespace obk
