/*
 * An address may leave only as http or https, scheme case ignored, with something after the
 * scheme.
 */
#include "platform/UrlOpener.h"

#include "Lib/util/Util.h"

namespace platform {

bool IsWebUrl(const std::string& url)
{
    for (const char* scheme : {"http://", "https://"}) {
        const std::string_view prefix(scheme);
        if (util::StartsWithNoCase(url, prefix) && url.size() > prefix.size()) {
            // The length 3 keeps the NUL byte, where a plain literal would end.
            return url.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
        }
    }
    return false;
}

}  // namespace platform
