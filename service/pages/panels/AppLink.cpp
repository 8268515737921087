#include "service/pages/panels/AppLink.h"

#include "service/server/UrlCoding.h"

namespace obk {

std::string AppLink::Popup(std::string_view what, std::string_view address, std::string_view style,
                           std::string_view title)
{
    std::string link = "app://" + std::string(what) + "?" + std::string(address);
    link += address.find('?') == std::string_view::npos ? '?' : '&';
    link += "app=" + UrlCoding::Encode(style);
    if (!title.empty()) {
        link += "&pop_title=" + UrlCoding::Encode(title);
    }
    return link;
}

std::string AppLink::Tab(std::string_view kind, std::string_view menuId, std::string_view rest)
{
    // Neither menuId nor rest is encoded here; callers pass them ready to use.
    return "app://tab/" + std::string(kind) + "/?tabid=" + std::string(menuId) + "&" + std::string(rest);
}

std::string AppLink::Memo(std::string_view what, std::string_view receiver, std::string_view programmeId)
{
    return "app://mymsg/" + std::string(what) + "?receiver=" + UrlCoding::Encode(receiver) +
           "&programID=" + UrlCoding::Encode(programmeId);
}

std::string AppLink::Viewer(std::string_view channel, std::string_view programmeId)
{
    // Programme id LK102 gives ?ProgID=VRLK102.
    const std::string query = "?ProgID=VR" + UrlCoding::Encode(programmeId);
    if (channel == "LarkFM") {
        return "app://viewer/larkfm" + query;
    }
    if (channel == "PulseFM") {
        return "app://viewer/pulsefm" + query;
    }
    return {};
}

}  // namespace obk
