/*
 * Extracts the lower-cased host and the scheme-plus-authority origin from absolute http and https
 * addresses. Both public functions get the scheme length from WebSchemeLength and then cut the
 * authority with AuthorityAfter. OriginOfWebUrl calls HostOfWebUrl only to check that a host
 * exists.
 */
#include "program/Tonlet/core/Url.h"

#include "Lib/util/Util.h"

namespace {

// The length of "http://" or "https://" at the start of the address, or 0.
size_t WebSchemeLength(const std::string& url)
{
    if (util::StartsWithNoCase(url, "http://")) {
        return 7;
    }
    return util::StartsWithNoCase(url, "https://") ? 8 : 0;
}

// The host and port after the scheme, without user information.
std::string AuthorityAfter(const std::string& url, size_t start)
{
    const size_t end = url.find_first_of("/?#", start);
    // With no path, query or fragment after the authority, end is npos and the authority runs to
    // the end of the address.
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    return authority;
}

}  // namespace

std::optional<std::string> HostOfWebUrl(const std::string& url)
{
    const size_t start = WebSchemeLength(url);
    if (start == 0) {
        return std::nullopt;
    }
    const std::string authority = AuthorityAfter(url, start);
    std::string host;
    // A bracketed IPv6 literal keeps its brackets and stops at ']', because its colons are not a
    // port separator: "[::1]:8080" gives "[::1]".
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
    } else {
        // Without a colon, find returns npos and substr keeps the whole authority.
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return util::ToLowerAscii(host);
}

std::optional<std::string> OriginOfWebUrl(const std::string& url)
{
    const size_t start = WebSchemeLength(url);
    if (start == 0 || !HostOfWebUrl(url)) {
        return std::nullopt;
    }
    return util::ToLowerAscii(url.substr(0, start)) + AuthorityAfter(url, start);
}
