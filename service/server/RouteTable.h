#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace obk {

class AnswerText;
class RequestLog;

// The service's routes, collected once and registered on both the http and the https server, so the two
// always answer alike. Each part of the service adds its own pages here.
class RouteTable {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Paths match exactly, never as patterns.
    void Get(std::string_view path, Handler handler);
    // A form the client posts; its fields arrive in the request's parameters beside those of the query.
    void Post(std::string_view path, Handler handler);
    // A page whose answer is the same for every request.
    void GetFixed(std::string_view path, const AnswerText& answer);

    // Every request is logged before it is answered, so a test that has its answer finds its log line; a
    // request that no route takes is answered 404. No answer lets a browser send its address on as a referrer.
    void MountOn(httplib::Server& server, RequestLog& log) const;

private:
    struct Route {
        bool post;
        std::string path;
        Handler handler;
    };

    std::vector<Route> m_routes;
};

}  // namespace obk
