#pragma once

namespace obk {

class RouteTable;

// The search result page, which shows the word it was asked for. The client appends the search box's text to
// the address as CP949 bytes, percent-encoded, in the parameter "keyword"; so does the search page's form.
class SearchResultPage {
public:
    void AddRoutes(RouteTable& routes) const;
};

}  // namespace obk
