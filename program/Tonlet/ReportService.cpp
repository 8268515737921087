/*
 * Posts a report to the descriptor's "kiwi.bonusurl" address, with the service id and the remark
 * form-encoded and followed by the session fields. Nothing is sent when the address or the id is
 * empty, or when the address is not the service's. The answer is read and then dropped.
 */
#include "program/Tonlet/ReportService.h"

#include "program/Tonlet/FormEncode.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/HttpFetch.h"
#include "program/Tonlet/SessionQuery.h"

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
