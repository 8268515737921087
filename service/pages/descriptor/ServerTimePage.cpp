/*
 * Answers each server-time request with a new AnswerText that holds the clock's current time.
 */
#include "service/pages/descriptor/ServerTimePage.h"

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

void ServerTimePage::AddRoutes(RouteTable& routes) const
{
    routes.Get(kPath, [clock = m_clock](const httplib::Request&, httplib::Response& response) {
        AnswerText().Value("servertime", clock.Now()).Send(response);
    });
}

}  // namespace obk
