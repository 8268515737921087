// Feeds arbitrary addresses, as a page or the engine could give them, to the link router and the query reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WebView.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/LinkRouter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string engine(reinterpret_cast<const char*>(data), size);
    const std::string address = platform::WebAddressFromEngine(engine);
    platform::WebAddressToEngine(address);
    platform::IsLoadableWebAddress(address, {"file:///chat/"});
    const LinkRouter::Route route = LinkRouter::Match(address);
    std::string value;
    for (const char* name : {"app", "pop_title", "tabid", "title", "refresh", "receiver"}) {
        GetQueryParam(route.parameters, name, value);
    }
    CWebPanel::SessionAddress(address);
    return 0;
}
