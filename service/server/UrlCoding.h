#pragma once

#include <string>
#include <string_view>

namespace obk {

// Percent-encoding of query and form parameters.
class UrlCoding {
public:
    // Keeps only the unreserved characters of RFC 3986; every other byte becomes %XX.
    static std::string Encode(std::string_view bytes);
    // Turns %XX into its byte and "+" into a space; a malformed escape stays as it is.
    static std::string Decode(std::string_view text);
};

}  // namespace obk
