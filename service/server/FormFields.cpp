/*
 * Splits a form-encoded body into decoded name and value pairs, kept in order for handlers to look
 * up by name. A body of any other content type leaves the list empty.
 */
#include "service/server/FormFields.h"

#include <algorithm>

#include <httplib.h>

#include "service/server/UrlCoding.h"

namespace obk {

FormFields::FormFields(const httplib::Request& request)
{
    // rfind at position 0 is a prefix test, so a type such as "application/x-www-form-urlencoded;
    // charset=utf-8" still counts.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
        return;
    }
    const std::string_view body = request.body;
    std::size_t start = 0;
    while (start < body.size()) {
        // find returns npos after the last pair, so min clamps end to the body size. A piece
        // without '=', such as "flag", is dropped, as are the empty pieces in "a=1&&b=2".
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos) {
            m_fields.emplace_back(UrlCoding::Decode(pair.substr(0, equals)),
                                  UrlCoding::Decode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
}

std::optional<std::string> FormFields::First(std::string_view name) const
{
    // Duplicate names are kept, and "a=1&a=2" gives "1" here.
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [name](const auto& field) { return field.first == name; });
    if (found == m_fields.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace obk
