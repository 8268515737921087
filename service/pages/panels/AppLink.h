#pragma once

#include <string>
#include <string_view>

namespace obk {

// The "app://" links by which pages drive the client, written in one place so that every page writes them the
// way the client reads them. The client takes what follows a link's first "?" as its parameters; values in them
// are percent-encoded UTF-8. The links are text: a page escapes them like any other text it puts into markup.
class AppLink {
public:
    // A link whose parameters are a whole address the client opens in a popup window of the style ("PopA" ...),
    // titled by the title when it is not empty: "app://<what>?<address>?app=<style>&pop_title=<title>", with "&"
    // instead of the second "?" when the address has its own query.
    static std::string Popup(std::string_view what, std::string_view address, std::string_view style,
                             std::string_view title = {});
    // A side panel tab, "app://tab/<kind>/?tabid=<menu id>&<rest>": "mutable" with the programme page's
    // parameters as the rest, "meadow" with none, "weblink" with the address the panel opens.
    static std::string Tab(std::string_view kind, std::string_view menuId, std::string_view rest);
    // The memo window with the receiver filled in: "write" for a new memo, "reply" for an answer.
    static std::string Memo(std::string_view what, std::string_view receiver, std::string_view programmeId);
    // The visible radio of a programme on one of the two radio channels; empty for any other channel.
    static std::string Viewer(std::string_view channel, std::string_view programmeId);
};

}  // namespace obk
