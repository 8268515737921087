/*
 * Records the client's version reports and serves them back. The report route stamps each request
 * with the server's local time, takes three query values cut to a fixed length and hands them to
 * the store. The read-back route lists every stored report as one percent-encoded line. A store
 * that cannot write or read answers 500 with result=error on either route.
 */
#include "service/pages/descriptor/VersionReportPages.h"

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"
#include "service/server/ServerClock.h"
#include "service/server/UrlCoding.h"
#include "service/store/Store.h"

namespace obk {

namespace {

// Version texts are short; the cut keeps every read-back line within the client's line length.
constexpr std::size_t kMostValueBytes = 100;

// A missing parameter comes back empty from httplib; a 150-byte value keeps its first 100 bytes.
std::string Parameter(const httplib::Request& request, const char* name)
{
    std::string value = request.get_param_value(name);
    if (value.size() > kMostValueBytes) {
        value.resize(kMostValueBytes);
    }
    return value;
}

void SendFailure(httplib::Response& response)
{
    response.status = 500;
    AnswerText().Value("result", "error").Send(response);
}

}  // namespace

void VersionReportPages::AddRoutes(RouteTable& routes) const
{
    // Bound to a local reference so the lambdas capture the store itself, not this page object.
    Store& store = m_store;
    routes.Get(kReportPath, [&store](const httplib::Request& request, httplib::Response& response) {
        const Store::VersionReport report{ServerClock::LocalNow(), Parameter(request, "gover"),
                                          Parameter(request, "osver"), Parameter(request, "prever")};
        if (!store.RecordVersionReport(report)) {
            SendFailure(response);
            return;
        }
        AnswerText().Value("result", "ok").Send(response);
    });
    routes.Get(kRecordedPath, [&store](const httplib::Request&, httplib::Response& response) {
        const std::optional<std::vector<Store::VersionReport>> reports = store.VersionReports();
        if (!reports) {
            SendFailure(response);
            return;
        }
        AnswerText answer;
        for (const Store::VersionReport& report : *reports) {
            // Encoding keeps an & or = inside a value from splitting the line's fields.
            answer.Line("gover=" + UrlCoding::Encode(report.gover) + "&osver=" + UrlCoding::Encode(report.osver) +
                        "&prever=" + UrlCoding::Encode(report.prever));
        }
        answer.Send(response);
    });
}

}  // namespace obk
