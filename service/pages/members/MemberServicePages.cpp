#include "service/pages/members/MemberServicePages.h"

#include <httplib.h>

#include "service/pages/programme/ProgrammeGrid.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"
#include "service/store/Store.h"

namespace obk {

namespace {

// Service ids are short codes such as "SI10000000001".
constexpr std::size_t kMostServiceIdBytes = 31;

using MemberHandler = void (*)(Store& store, const RecordedEvents& reports, const std::string& userId,
                               const httplib::Request& request, httplib::Response& response);

void Report(Store&, const RecordedEvents& reports, const std::string& userId, const httplib::Request& request,
            httplib::Response& response)
{
    const std::string serviceId = request.get_param_value("svcid");
    if (serviceId.empty() || serviceId.size() > kMostServiceIdBytes) {
        response.status = 400;
        AnswerText().Value("result", "fail").Send(response);
        return;
    }
    RecordedEvents::Answer(
        reports.Record({{"userid", userId}, {"svcid", serviceId}, {"remark", request.get_param_value("remark")}}),
        response);
}

// A count read from the member's record; a member the store cannot read counts as a failure, not as zero.
void SendCount(Store& store, const std::string& userId, const char* key, std::int64_t Store::Member::*count,
               httplib::Response& response)
{
    const std::optional<Store::Member> member = store.FindMember(userId);
    if (!member) {
        response.status = 500;
        AnswerText().Send(response);
        return;
    }
    AnswerText().Value(key, std::to_string((*member).*count)).Send(response);
}

void GiftCount(Store& store, const RecordedEvents&, const std::string& userId, const httplib::Request&,
               httplib::Response& response)
{
    SendCount(store, userId, "kiwicount", &Store::Member::kiwis, response);
}

void MemoCount(Store& store, const RecordedEvents&, const std::string& userId, const httplib::Request&,
               httplib::Response& response)
{
    SendCount(store, userId, "newmsgcount", &Store::Member::newMemos, response);
}

// Programmes that left the grid have no title to show and are left out.
void MyProgrammes(Store& store, const RecordedEvents&, const std::string& userId, const httplib::Request&,
                  httplib::Response& response)
{
    const std::optional<std::vector<std::string>> ids = store.MyProgrammes(userId);
    if (!ids) {
        response.status = 500;
        AnswerText().Send(response);
        return;
    }
    // A programme is known to the client by the key the plan and the room list give it, so a row of the chat's
    // intro enters the programme's room.
    AnswerText list;
    for (const std::string& id : *ids) {
        const std::string_view title = ProgrammeGrid::Title(id);
        if (!title.empty()) {
            list.Fields({ProgrammeGrid::RoomKey(id), title});
        }
    }
    list.Send(response);
}

}  // namespace

MemberServicePages::MemberServicePages(Store& store, const SessionKeys& keys)
    : m_store(store), m_keys(keys), m_reports(store, "bonus")
{
}

void MemberServicePages::AddRoutes(RouteTable& routes) const
{
    const auto forMember = [this](MemberHandler handler) {
        return [&store = m_store, keys = m_keys, reports = m_reports, handler](const httplib::Request& request,
                                                                              httplib::Response& response) {
            const std::optional<std::string> userId = keys.MemberOf(request);
            if (!userId) {
                SessionKeys::Refuse(response);
                return;
            }
            handler(store, reports, *userId, request, response);
        };
    };
    routes.Post(kBonusPath, forMember(Report));
    routes.Post(kGiftCountPath, forMember(GiftCount));
    routes.Post(kMemoCountPath, forMember(MemoCount));
    routes.Get(kMyProgrammesPath, forMember(MyProgrammes));
    m_reports.AddRoute(routes);
}

}  // namespace obk
