/*
 * Serves the kiwi gift page on both methods of kPath. A GET shows the member's count and a form. A
 * POST checks the amount and the receiver, asks the store to move the kiwis and reports the
 * result. Both routes first resolve the member through MemberSession and show its login page when
 * that fails, so nothing moves without a session. The POST finds the giver again from the session
 * fields FormPage put into the form. After a move, the receiver's new count, capped at INT_MAX to
 * fit an int, goes to NotifyServer before the giver sees the message; only a store failure answers
 * 500.
 */
#include "service/pages/panels/GiftGivePage.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include <httplib.h>

#include "service/chat/NotifyServer.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kTitle = "키위 선물하기 - OBK 코뿔소";

std::string Actions()
{
    // With refresh=yes the opener reloads after the window closes, so the panel shows the new
    // count after a gift.
    return "<p class=\"actions\">" + HtmlPage::Link("app://ok?refresh=yes", "확인") +
           HtmlPage::Link("app://close/", "닫기") + "</p>";
}

void SendMessage(const std::string& message, httplib::Response& response)
{
    // The message goes into the markup as it is, so callers escape any member text they put in it,
    // as Give does with names.
    HtmlPage::Send(response, HtmlPage::Document(kTitle, "<h1>키위 선물하기</h1>\n<p>" + message + "</p>\n" + Actions()));
}

std::string FormPage(const Store::Member& member, const httplib::Request& request)
{
    std::string amounts;
    // Offers exactly the amounts AmountOf accepts.
    for (int amount = 1; amount <= GiftGivePage::kMostKiwis; ++amount) {
        amounts += "<option value=\"" + std::to_string(amount) + "\">" + std::to_string(amount) + "개</option>";
    }
    return HtmlPage::Document(
        kTitle, "<h1>키위 선물하기</h1>\n<p>" + HtmlPage::Escape(member.displayName) + "님의 키위: <strong>" +
                    std::to_string(member.kiwis) + "개</strong></p>\n<form method=\"post\" action=\"" +
                    GiftGivePage::kPath + "\">\n" + MemberSession::HiddenFields(request) +
                    "<p><label>받는 사람 아이디 <input name=\"receiver\" maxlength=\"32\" required></label></p>\n"
                    "<p><label>키위 <select name=\"amount\">" + amounts + "</select></label></p>\n"
                    "<p><button type=\"submit\">선물하기</button></p>\n</form>");
}

// 1 to kMostKiwis, written in digits only; empty otherwise.
std::optional<int> AmountOf(const httplib::Request& request)
{
    // A missing or repeated amount is refused rather than picking one of several values.
    if (request.get_param_value_count("amount") != 1) {
        return std::nullopt;
    }
    const std::string text = request.get_param_value("amount");
    // Two digits at most keep stoi within range; "07" passes as 7, "100" fails here and "11" fails
    // below.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int amount = std::stoi(text);
    if (amount < 1 || amount > GiftGivePage::kMostKiwis) {
        return std::nullopt;
    }
    return amount;
}

void Give(Store& store, NotifyServer& notify, const Store::Member& giver, const httplib::Request& request,
          httplib::Response& response)
{
    const std::optional<int> amount = AmountOf(request);
    if (!amount) {
        SendMessage("키위는 한 번에 1개에서 10개까지 선물할 수 있습니다.", response);
        return;
    }
    const std::optional<Store::Member> receiver = request.get_param_value_count("receiver") == 1
                                                      ? store.FindMember(request.get_param_value("receiver"))
                                                      : std::nullopt;
    // Giving to oneself gets the same answer as an unknown receiver.
    if (!receiver || receiver->userId == giver.userId) {
        SendMessage("키위를 받을 회원을 찾을 수 없습니다.", response);
        return;
    }
    const std::optional<Store::KiwiGift> gift = store.GiveKiwis(giver.userId, receiver->userId, *amount);
    if (!gift) {
        response.status = 500;
        SendMessage("지금은 선물할 수 없습니다. 잠시 뒤에 다시 해 주세요.", response);
        return;
    }
    if (!gift->given) {
        // The count shown is the giver's as read when the session was resolved, before this
        // attempt.
        SendMessage("키위가 모자랍니다. 지금 키위는 " + std::to_string(giver.kiwis) + "개입니다.", response);
        return;
    }
    // A receiver without a live notification connection reads the count at its next login.
    notify.PushGift(receiver->userId, static_cast<int>(std::min<std::int64_t>(gift->receiverKiwis, INT_MAX)));
    // giverKiwis is the store's count after the move, not giver.kiwis, which predates it.
    SendMessage(HtmlPage::Escape(receiver->displayName) + "(" + HtmlPage::Escape(receiver->userId) + ")님에게 키위 " +
                    std::to_string(*amount) + "개를 선물했습니다. 남은 키위는 " +
                    std::to_string(gift->giverKiwis) + "개입니다.",
                response);
}

}  // namespace

GiftGivePage::GiftGivePage(Store& store, const SessionKeys& keys, NotifyServer& notify)
    : m_store(store), m_session(store, keys), m_notify(notify)
{
}

void GiftGivePage::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [session = m_session](const httplib::Request& request, httplib::Response& response) {
        const std::optional<Store::Member> member = session.MemberOf(request);
        HtmlPage::Send(response, member ? FormPage(*member, request) : MemberSession::LoginPage());
    });
    // The session is copied into each route, while the store and notification server are shared by
    // reference.
    routes.Post(kPath, [&store = m_store, session = m_session, &notify = m_notify](const httplib::Request& request,
                                                                                  httplib::Response& response) {
        const std::optional<Store::Member> giver = session.MemberOf(request);
        if (!giver) {
            HtmlPage::Send(response, MemberSession::LoginPage());
            return;
        }
        Give(store, notify, *giver, request, response);
    });
}

}  // namespace obk
