#pragma once

#include <optional>
#include <string>

#include "service/store/SessionKeys.h"
#include "service/store/Store.h"

namespace httplib {
struct Request;
}

namespace obk {

// The member a panel page acts for, known by the session the client appends to every page it opens. A page
// opened without a current session shows how to get in instead, answered 200: a 401 would bring up the
// client's own authentication dialog, which has nothing to ask.
class MemberSession {
public:
    MemberSession(Store& store, const SessionKeys& keys) : m_store(store), m_keys(keys) {}

    std::optional<Store::Member> MemberOf(const httplib::Request& request) const;
    static const std::string& LoginPage();
    // The request's session as hidden fields of a form: the client adds the session only to the addresses it
    // opens itself, so a form that posts back to this service must carry it.
    static std::string HiddenFields(const httplib::Request& request);

private:
    Store& m_store;
    SessionKeys m_keys;
};

}  // namespace obk
