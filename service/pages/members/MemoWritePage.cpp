/*
 * Handles memo sending for a logged-in member. The route checks the session, that receiver and
 * content each appear exactly once, the content's length and the receiver count. It then bumps the
 * new-memo count of each receiver the store knows and pushes that count over the notification
 * server. Every refusal answers result=fail with a Korean message. The memo is recorded only when
 * at least one receiver was delivered, with both the raw list and the delivered ids.
 */
#include "service/pages/members/MemoWritePage.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/chat/NotifyServer.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"
#include "service/store/Store.h"

namespace obk {

namespace {

// A memo goes to a handful of friends at most; a longer list is no memo the client writes.
constexpr std::size_t kMostReceivers = 20;

void Fail(const char* message, httplib::Response& response)
{
    AnswerText().Value("result", "fail").Value("message", message).Send(response);
}

// The distinct ids of the list, in its order, spaces around them ignored; empty optional for too many.
std::optional<std::vector<std::string>> Receivers(const std::string& list)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    // Splits on , or ; and trims spaces: "a, b;a" yields a, then b, then a again, which is
    // dropped, giving {a, b}. The <= bound lets the segment after the last separator be read. An
    // empty list, or one of separators only, yields no ids.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find_first_of(",;", start), list.size());
        const std::size_t first = list.find_first_not_of(' ', start);
        if (first < end) {
            const std::string id = list.substr(first, list.find_last_not_of(' ', end - 1) + 1 - first);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
        start = end + 1;
    }
    // The limit applies to distinct ids, so a list repeating one id many times still passes.
    if (ids.size() > kMostReceivers) {
        return std::nullopt;
    }
    return ids;
}

std::string Joined(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids) {
        joined += (joined.empty() ? "" : ",") + id;
    }
    return joined;
}

}  // namespace

MemoWritePage::MemoWritePage(Store& store, const SessionKeys& keys, NotifyServer& notify)
    : m_store(store), m_keys(keys), m_notify(notify), m_memos(store, "memo")
{
}

void MemoWritePage::AddRoutes(RouteTable& routes) const
{
    routes.Post(kPath, [&store = m_store, keys = m_keys, &notify = m_notify, memos = m_memos](
                           const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> sender = keys.MemberOf(request);
        if (!sender) {
            Fail("로그인이 필요합니다.", response);
            return;
        }
        // A repeated receiver or content parameter is refused rather than one of them picked.
        if (request.get_param_value_count("receiver") != 1 || request.get_param_value_count("content") != 1) {
            Fail("받는 사람과 내용을 한 번씩 적어 주세요.", response);
            return;
        }
        const std::string content = request.get_param_value("content");
        if (content.empty() || content.size() > kMostContentBytes) {
            Fail("쪽지 내용은 1바이트에서 2000바이트까지 쓸 수 있습니다.", response);
            return;
        }
        const std::string list = request.get_param_value("receiver");
        const std::optional<std::vector<std::string>> receivers = Receivers(list);
        if (!receivers) {
            Fail("받는 사람이 너무 많습니다.", response);
            return;
        }
        std::vector<std::string> delivered;
        for (const std::string& receiver : *receivers) {
            const std::optional<std::int64_t> count = store.AddNewMemo(receiver);
            // The store gives no count for an id it does not know; such receivers are skipped.
            if (!count) {
                continue;
            }
            delivered.push_back(receiver);
            // A receiver without a live notification connection reads the count at its next login.
            notify.PushMemo(receiver, static_cast<int>(std::min<std::int64_t>(*count, INT_MAX)));
        }
        if (delivered.empty()) {
            Fail("받는 사람을 찾을 수 없습니다.", response);
            return;
        }
        RecordedEvents::Answer(memos.Record({{"userid", *sender},
                                             {"receiver", list},
                                             {"delivered", Joined(delivered)},
                                             {"content", content}}),
                               response);
    });
    m_memos.AddRoute(routes);
}

}  // namespace obk
