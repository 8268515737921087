#pragma once

#include <optional>
#include <string>

namespace util {

// The path of the entry of a folder whose name equals the one given ignoring ASCII case (an exact match is
// preferred); empty when there is none. Files of one pack are named with differing case.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name);

// Whether a name from outside may become one part of a path: 1 to 31 letters, digits, "_" or "-".
bool IsSafePathPart(const std::string& name);

}  // namespace util
