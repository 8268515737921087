#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace httplib {
struct Response;
}

namespace obk {

class RouteTable;
class Store;

// One kind of report that clients send about their members and that the service keeps: each report a line
// "<name>=<value>&...", values percent-encoded, read back oldest first on "/obk/recorded/<kind>" so that tests
// and people can see what a client sent, as they see its version reports.
class RecordedEvents {
public:
    // Longer values are cut, so that every line stays within the client's line length when read back.
    static constexpr std::size_t kMostValueBytes = 100;

    RecordedEvents(Store& store, std::string kind);

    std::string Path() const;
    bool Record(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) const;
    // "tonlet.result=ok", or an error when the report could not be kept.
    static void Answer(bool recorded, httplib::Response& response);
    void AddRoute(RouteTable& routes) const;

private:
    Store& m_store;
    std::string m_kind;
};

}  // namespace obk
