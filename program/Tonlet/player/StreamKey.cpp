/*
 * Requests a stream key for a live channel and builds the keyed play address. The service's answer
 * is read line by line, and each line holding the key element sets the global key.
 * RequestStreamKey returns that global key, which is emptied at the start of each request.
 */
#include "program/Tonlet/player/StreamKey.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"

namespace {

constexpr std::string_view kOpen = "<mmskey><![CDATA[Key=";
constexpr std::string_view kClose = "]]></mmskey>";

std::string RightTrimmed(std::string line)
{
    // Trailing blanks would otherwise end up inside the key or hide a blank line.
    while (!line.empty() && util::IsBlank(line.back())) {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::optional<std::string> StreamKey::ParseStreamKeyLine(const std::string& text)
{
    const std::string line = RightTrimmed(text);
    // Blank lines and lines starting with "//" are skipped.
    if (line.empty() || line.starts_with("//")) {
        return std::nullopt;
    }
    const std::size_t open = line.find(kOpen);
    if (open == std::string::npos || open == 0) {
        return std::nullopt;
    }
    const std::size_t start = open + kOpen.size();
    const std::size_t close = line.find(kClose, start);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // For "x<mmskey><![CDATA[Key=abc]]></mmskey>" the result is "abc"; a missing close gives
    // nothing.
    return line.substr(start, close - start);
}

// A channel address that has a query already takes the key as one more parameter.
std::string StreamKey::StreamAddress(const std::string& channelAddress, const std::string& key)
{
    const char separator = channelAddress.find('?') == std::string::npos ? '?' : '&';
    return channelAddress + separator + "Key=" + FormEncode(key);
}

std::string StreamKey::RequestStreamKey(platform::HttpSession* session, const std::string& channel)
{
    // Emptied first, so a failed or keyless answer returns empty.
    g_streamKey.clear();
    if (session == nullptr) {
        return {};
    }
    std::string address;
    if (channel == "LarkFM") {
        address = g_descriptor.Get("mmskeyurl") + "?fname=Lark_A_NoP2P&";
    } else if (channel == "PulseFM") {
        address = g_descriptor.Get("mmskeyurl") + "?fname=Pulse_A_NoP2P&";
    }
    // The key is the listener's: the session goes with the request, to the service's own address only.
    const std::string base = address;
    // A failed session append empties the address.
    if (!address.empty() && !AppendSessionQuery(address, base)) {
        address.clear();
    }
    std::string answer;
    // Every line is parsed, and the last line holding a key wins.
    HttpFetch(session, address.c_str(), answer, nullptr, false, [](const std::string& line) {
        if (const auto key = ParseStreamKeyLine(line)) {
            g_streamKey = *key;
        }
    });
    return g_streamKey;
}
