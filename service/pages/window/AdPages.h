#pragma once

namespace obk {

class RouteTable;

// The pages of the client's advertisement windows: the timed advertisement's, the login and logout
// advertisements' (named by their timed lists) and the tray's test advertisement (named by the descriptor), each
// a picture on a ground of its own colour that fills the window's page; the window's own close element closes
// it. Beside them a page that never finishes loading for tests of a window waiting on its page: it sends its head
// at once and the rest only after minutes, and no list or page names it.
class AdPages {
public:
    static constexpr const char* kStylesheetPath = "/ad/ad.css";
    static constexpr const char* kStalledPath = "/ad/stalled.html";

    void AddRoutes(RouteTable& routes) const;
};

}  // namespace obk
