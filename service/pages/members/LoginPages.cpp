/*
 * Handles the member service's login, logout and session-key notice. Login reads the form,
 * authenticates, picks the first failure code that applies and only then issues a key. Logout and
 * the notice both require a current key from the request before they act. The store is held by
 * reference in the login lambda, while the keys and the recorder are captured by value.
 */
#include "service/pages/members/LoginPages.h"

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/FormFields.h"
#include "service/server/RouteTable.h"
#include "service/store/Store.h"

namespace obk {

namespace {

// Accounts of the broadcaster's own site, as opposed to those signed in through another site.
constexpr const char* kLoginType = "obk";

// An active member yields null, which the caller reads as no refusal.
const char* RefusalCode(MemberStanding standing)
{
    switch (standing) {
    case MemberStanding::Blacklisted:
        return "failBlackID";
    case MemberStanding::Seceding:
        return "failSecedingID";
    case MemberStanding::Active:
        break;
    }
    return nullptr;
}

// The standing is told only to someone who knows the password, so the codes reveal no more than that the id
// exists.
const char* FailureCode(Store& store, const std::string& userId, const std::optional<Store::Member>& member)
{
    // The checks run in order. For a known id with a wrong password, Authenticate gives nothing
    // and FindMember succeeds, so the answer is failPW. With the right password and a blacklisted
    // standing, it is failBlackID.
    if (userId.empty() || !store.FindMember(userId)) {
        return "fallNotExistID";
    }
    if (!member) {
        return "failPW";
    }
    return RefusalCode(member->standing);
}

void Login(Store& store, const SessionKeys& keys, const httplib::Request& request, httplib::Response& response)
{
    const FormFields form(request);
    const std::string userId = form.First("uid").value_or("");
    // Authentication is skipped for an empty id, which then falls to the unknown-id code.
    const std::optional<Store::Member> member =
        userId.empty() ? std::nullopt : store.Authenticate(userId, form.First("pwd").value_or(""));
    if (const char* failure = FailureCode(store, userId, member)) {
        AnswerText().Value("login", failure).Send(response);
        return;
    }
    // Reached only when FailureCode returned null, which needs a member, so member is set for the
    // answer below.
    const std::optional<std::string> key = keys.Issue(userId);
    if (!key) {
        response.status = 500;
        AnswerText().Send(response);
        return;
    }
    AnswerText()
        .Value("login", "ok")
        .Value("name", member->displayName)
        .Value("logintype", kLoginType)
        .Value("agreement", member->agreedToTerms ? "yes" : "no")
        .Value("otpkey", *key)
        .Send(response);
}

}  // namespace

LoginPages::LoginPages(Store& store, const SessionKeys& keys)
    : m_store(store), m_keys(keys), m_notices(store, "otplogin")
{
}

void LoginPages::AddRoutes(RouteTable& routes) const
{
    routes.Post(kLoginPath, [&store = m_store, keys = m_keys](const httplib::Request& request,
                                                              httplib::Response& response) {
        Login(store, keys, request, response);
    });
    routes.Post(kLogoutPath, [keys = m_keys](const httplib::Request& request, httplib::Response& response) {
        if (!keys.MemberOf(request)) {
            response.status = 403;
            AnswerText().Value("logout", "fail").Send(response);
            return;
        }
        // Revokes whatever key the otpkey parameter names.
        keys.Revoke(request.get_param_value("otpkey"));
        AnswerText().Value("logout", "ok").Send(response);
    });
    routes.Post(kNoticePath, [keys = m_keys, notices = m_notices](const httplib::Request& request,
                                                                   httplib::Response& response) {
        const std::optional<std::string> member = keys.MemberOf(request);
        if (!member) {
            SessionKeys::Refuse(response);
            return;
        }
        notices.Answer(notices.Record({{"userid", *member}}), response);
    });
    m_notices.AddRoute(routes);
}

}  // namespace obk
