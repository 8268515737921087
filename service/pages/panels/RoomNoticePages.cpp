/*
 * Serves the pages by which a member sends a friend notice or a chat room invitation to another
 * member. Every handler first resolves the member from the session and sends the login page when
 * there is none. The friend route checks the named friend and an optional room key, pushes the
 * notice and answers with a short message page. The invite path is registered twice from one
 * handler: GET returns a form that carries the session's hidden fields and the room key, and its
 * POST pushes the invitation. Rooms are checked against ChatRoomPlan's list and friends against
 * the store.
 */
#include "service/pages/panels/RoomNoticePages.h"

#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/chat/NotifyServer.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/HtmlPage.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

constexpr const char* kFriendTitle = "친구 추가 - OBK 코뿔소";
constexpr const char* kInviteTitle = "초원톡 초대 - OBK 코뿔소";

void SendMessage(const char* title, const char* heading, const std::string& message, httplib::Response& response)
{
    HtmlPage::Send(response, HtmlPage::Document(title, std::string("<h1>") + heading + "</h1>\n<p>" + message +
                                                           "</p>\n<p class=\"actions\">" +
                                                           HtmlPage::Link("app://close/", "닫기") + "</p>"));
}

// The room list's room of the key.
std::optional<ChatRoomPlan::Room> RoomOf(const std::string& key)
{
    // Rooms returns a temporary list, so the matching room is moved out rather than copied. The
    // same Rooms(1) call gives ChatListPages its administrator and word lists.
    for (ChatRoomPlan::Room& room : ChatRoomPlan::Rooms(1)) {
        if (room.key == key) {
            return std::move(room);
        }
    }
    return std::nullopt;
}

// The one value of the parameter; empty optional when it is missing or repeated.
std::optional<std::string> OneValue(const httplib::Request& request, const char* name)
{
    // A parameter given twice counts as missing, so "?friendID=a&friendID=b" finds no member.
    if (request.get_param_value_count(name) != 1) {
        return std::nullopt;
    }
    return request.get_param_value(name);
}

// The member the parameter names, other than the member acting.
std::optional<Store::Member> FriendOf(Store& store, const Store::Member& member, const httplib::Request& request,
                                      const char* name)
{
    const std::optional<std::string> id = OneValue(request, name);
    std::optional<Store::Member> found = id ? store.FindMember(*id) : std::nullopt;
    // Naming oneself is refused like an unknown id, so no one can add or invite themselves.
    if (!found || found->userId == member.userId) {
        return std::nullopt;
    }
    return found;
}

std::string NameOf(const Store::Member& member)
{
    // Builds escaped text such as "name(id)" for insertion into the message pages.
    return HtmlPage::Escape(member.displayName) + "(" + HtmlPage::Escape(member.userId) + ")";
}

void AddFriend(Store& store, NotifyServer& notify, const Store::Member& member, const httplib::Request& request,
               httplib::Response& response)
{
    const std::optional<Store::Member> added = FriendOf(store, member, request, "friendID");
    if (!added) {
        SendMessage(kFriendTitle, "친구 추가", "친구로 추가할 회원을 찾을 수 없습니다.", response);
        return;
    }
    // Outside a room the program names none.
    const std::string roomKey = request.get_param_value_count("programID") == 0
                                    ? std::string()
                                    : OneValue(request, "programID").value_or("?");
    // A missing programID gives an empty key, meaning outside a room, and so does a present but
    // empty one. A repeated programID becomes "?" and is looked up like any other key.
    if (!roomKey.empty() && !RoomOf(roomKey)) {
        SendMessage(kFriendTitle, "친구 추가", "초원톡 방을 찾을 수 없습니다.", response);
        return;
    }
    // The push names the friend to notify first, then the room key (possibly empty), then the
    // member acting.
    notify.PushFriendAdded(added->userId, roomKey, member.userId);
    SendMessage(kFriendTitle, "친구 추가", NameOf(*added) + "님을 친구로 추가했습니다.", response);
}

std::string InviteForm(const ChatRoomPlan::Room& room, const httplib::Request& request)
{
    // The hidden session fields let the POST pass MemberOf again. The escaped prgID field brings
    // the room key back to the handler, which checks it again.
    return HtmlPage::Document(
        kInviteTitle, "<h1>초원톡 초대</h1>\n<p>" + HtmlPage::Escape(room.title) +
                          " 방에 친구를 초대합니다.</p>\n<form method=\"post\" action=\"" +
                          RoomNoticePages::kInvitePath + "\">\n" + MemberSession::HiddenFields(request) +
                          "<input type=\"hidden\" name=\"prgID\" value=\"" + HtmlPage::Escape(room.key) + "\">\n"
                          "<p><label>친구 아이디 <input name=\"friendID\" maxlength=\"32\" required></label></p>\n"
                          "<p><button type=\"submit\">초대하기</button></p>\n</form>");
}

void Invite(Store& store, NotifyServer& notify, const Store::Member& member, const ChatRoomPlan::Room& room,
            const httplib::Request& request, httplib::Response& response)
{
    // Applies the same rules as the friend page: exactly one friendID, a known member, and not the
    // member acting.
    const std::optional<Store::Member> invited = FriendOf(store, member, request, "friendID");
    if (!invited) {
        SendMessage(kInviteTitle, "초원톡 초대", "초대할 회원을 찾을 수 없습니다.", response);
        return;
    }
    notify.PushInvite(invited->userId, room.key, member.userId);
    SendMessage(kInviteTitle, "초원톡 초대",
                NameOf(*invited) + "님에게 " + HtmlPage::Escape(room.title) + " 방 초대를 보냈습니다.", response);
}

}  // namespace

// Keeps references to the store and the notification server, and builds the session from the store
// and the keys.
RoomNoticePages::RoomNoticePages(Store& store, const SessionKeys& keys, NotifyServer& notify)
    : m_store(store), m_session(store, keys), m_notify(notify)
{
}

void RoomNoticePages::AddRoutes(RouteTable& routes) const
{
    // The session is copied into the handler while the store and notify are captured by reference.
    routes.Get(kFriendAddPath, [&store = m_store, session = m_session, &notify = m_notify](
                                   const httplib::Request& request, httplib::Response& response) {
        const std::optional<Store::Member> member = session.MemberOf(request);
        if (!member) {
            HtmlPage::Send(response, MemberSession::LoginPage());
            return;
        }
        AddFriend(store, notify, *member, request, response);
    });
    // Both passes build the same checks; the flag decides whether the handler sends the form (GET)
    // or the invitation (POST).
    for (const bool post : {false, true}) {
        const auto handler = [post, &store = m_store, session = m_session, &notify = m_notify](
                                 const httplib::Request& request, httplib::Response& response) {
            const std::optional<Store::Member> member = session.MemberOf(request);
            if (!member) {
                HtmlPage::Send(response, MemberSession::LoginPage());
                return;
            }
            // The room must be named exactly once and be on the room list before either the form
            // or the invitation goes out.
            const std::optional<std::string> key = OneValue(request, "prgID");
            const std::optional<ChatRoomPlan::Room> room = key ? RoomOf(*key) : std::nullopt;
            if (!room) {
                SendMessage(kInviteTitle, "초원톡 초대", "초원톡 방을 찾을 수 없습니다.", response);
                return;
            }
            if (post) {
                Invite(store, notify, *member, *room, request, response);
            } else {
                HtmlPage::Send(response, InviteForm(*room, request));
            }
        };
        if (post) {
            routes.Post(kInvitePath, handler);
        } else {
            routes.Get(kInvitePath, handler);
        }
    }
}

}  // namespace obk
