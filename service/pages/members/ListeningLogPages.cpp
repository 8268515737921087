/*
 * Registers one session-checked route per listening log, plus the page that shows what was
 * recorded. Each route records the log's name, the member the session key belongs to, and the raw
 * progid and chnid values. It then answers with whatever the recording returns.
 */
#include "service/pages/members/ListeningLogPages.h"

#include <httplib.h>

#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct Log {
    const char* path;
    const char* name;
};

// The paths of the descriptor's "logloginurl", "loglogouturl", "logviewradiourl" and "logcloseviewradiourl".
constexpr Log kLogs[] = {
    {"/log/listen/on", "listen-on"},
    {"/log/listen/off", "listen-off"},
    {"/log/viewradio/on", "viewradio-on"},
    {"/log/viewradio/off", "viewradio-off"},
};

}  // namespace

ListeningLogPages::ListeningLogPages(Store& store, const SessionKeys& keys) : m_logs(store, "listening"), m_keys(keys)
{
}

void ListeningLogPages::AddRoutes(RouteTable& routes) const
{
    for (const Log& log : kLogs) {
        routes.Get(log.path, [logs = m_logs, keys = m_keys, name = log.name](const httplib::Request& request,
                                                                             httplib::Response& response) {
            // The recorded userid is the session's member, not any userid the query carries; a
            // request without a current key is refused before anything is recorded.
            const std::optional<std::string> userId = keys.MemberOf(request);
            if (!userId) {
                SessionKeys::Refuse(response);
                return;
            }
            RecordedEvents::Answer(logs.Record({{"log", name},
                                                {"userid", *userId},
                                                {"progid", request.get_param_value("progid")},
                                                {"chnid", request.get_param_value("chnid")}}),
                                   response);
        });
    }
    m_logs.AddRoute(routes);
}

}  // namespace obk
