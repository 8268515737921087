/*
 * Posts a form body naming the used service and a remark to the descriptor's bonus address, with
 * the listener's session added by AppendSessionQuery. Nothing is sent without an address, a
 * service id or the session part, and the answer is discarded.
 */
#include "program/Tonlet/service/ReportService.h"

#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"

void ReportService(platform::HttpSession* session, const std::string& serviceId, const std::string& remark)
{
    const std::string& address = g_descriptor.Get("kiwi.bonusurl");
    if (address.empty() || serviceId.empty()) {
        return;
    }
    std::string body = "svcid=" + FormEncode(serviceId) + "&remark=" + FormEncode(remark) + "&";
    if (!AppendSessionQuery(body, address)) {
        return;
    }
    std::string answer;
    HttpFetch(session, address.c_str(), answer, body.c_str(), true, nullptr);
}
