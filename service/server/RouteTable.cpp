#include "service/server/RouteTable.h"

#include <httplib.h>

#include "service/server/AnswerText.h"
#include "service/server/RequestLog.h"

namespace obk {

namespace {

// httplib takes every path as a regular expression; escaping makes "descriptor.txt" match only itself.
std::string ExactPattern(std::string_view path)
{
    std::string pattern;
    for (const char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// Clients put the member's session key into the address of every page; an answer that leads elsewhere must not
// hand that address on as its referrer.
void ForbidReferrer(httplib::Response& response)
{
    response.set_header("Referrer-Policy", "no-referrer");
}

}  // namespace

void RouteTable::Get(std::string_view path, Handler handler)
{
    m_routes.push_back({false, std::string(path), std::move(handler)});
}

void RouteTable::Post(std::string_view path, Handler handler)
{
    m_routes.push_back({true, std::string(path), std::move(handler)});
}

void RouteTable::GetFixed(std::string_view path, const AnswerText& answer)
{
    Get(path, [answer](const httplib::Request&, httplib::Response& response) { answer.Send(response); });
}

void RouteTable::MountOn(httplib::Server& server, RequestLog& log) const
{
    for (const Route& route : m_routes) {
        auto logged = [&log, handler = route.handler](const httplib::Request& request, httplib::Response& response) {
            log.Record(request);
            ForbidReferrer(response);
            handler(request, response);
        };
        if (route.post) {
            server.Post(ExactPattern(route.path), logged);
        } else {
            server.Get(ExactPattern(route.path), logged);
        }
    }
    auto notFound = [&log](const httplib::Request& request, httplib::Response& response) {
        log.Record(request);
        ForbidReferrer(response);
        AnswerText::SendNotFound(response);
    };
    server.Get(".*", notFound);
    server.Post(".*", notFound);
    server.Put(".*", notFound);
    server.Patch(".*", notFound);
    server.Delete(".*", notFound);
    server.Options(".*", notFound);
}

}  // namespace obk
