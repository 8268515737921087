/*
 * Parses the major and minor kernel numbers from uname's release text, and returns a default
 * OsVersion, with known unset, on any failure.
 */
#include "platform/posix/ReadOsVersion.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstring>

namespace platform {

OsVersion ReadOsVersion()
{
    utsname names{};
    if (::uname(&names) != 0) {
        return OsVersion{};
    }
    // "6.1.0-18-amd64": only the first two numbers are read.
    const char* const end = names.release + ::strnlen(names.release, sizeof names.release);
    OsVersion version;
    const auto major = std::from_chars(names.release, end, version.major);
    // The major number must be followed by a dot: "6.1.0" gives 6 and then 1, while "6" alone
    // fails.
    if (major.ec != std::errc() || major.ptr == end || *major.ptr != '.') {
        return OsVersion{};
    }
    const auto minor = std::from_chars(major.ptr + 1, end, version.minor);
    if (minor.ec != std::errc()) {
        return OsVersion{};
    }
    version.known = true;
    return version;
}

}  // namespace platform
