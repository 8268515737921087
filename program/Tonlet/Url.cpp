#include "program/Tonlet/Url.h"

#include "Lib/util/Util.h"

std::optional<std::string> HostOfWebUrl(const std::string& url)
{
    size_t start = 0;
    if (util::StartsWithNoCase(url, "http://")) {
        start = 7;
    } else if (util::StartsWithNoCase(url, "https://")) {
        start = 8;
    } else {
        return std::nullopt;
    }
    // With none of the three characters present, the authority runs to the end of the address.
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string host;
    // A bracketed IPv6 host keeps its brackets and drops anything after ']'. An opening bracket
    // with no closing one fails.
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return util::ToLowerAscii(host);
}
