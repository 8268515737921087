#pragma once

namespace obk {

class RouteTable;
class Store;

// The client reports its version, the system's and the one it replaced once per upgrade; the service keeps
// every report, and hands them back on a page of its own so tests can see what the client sent.
class VersionReportPages {
public:
    static constexpr const char* kReportPath = "/tonlet/verreport";
    // Lines "gover=<v>&osver=<v>&prever=<v>", oldest first, values percent-encoded.
    static constexpr const char* kRecordedPath = "/obk/recorded/verreport";

    explicit VersionReportPages(Store& store) : m_store(store) {}

    // The routes use the store for as long as they are served.
    void AddRoutes(RouteTable& routes) const;

private:
    Store& m_store;
};

}  // namespace obk
