#pragma once

namespace obk {

class RouteTable;

// The pages the client only opens, in a browser view or in the listener's browser: the daily popup, the search
// page, the link box, the schedule, home and channel pages and the viewers, and with them the advertisement
// windows' pages (AdPages). They read no parameters, so each is made once.
class StaticPages {
public:
    void AddRoutes(RouteTable& routes) const;
};

}  // namespace obk
