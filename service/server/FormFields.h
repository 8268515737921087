#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
}

namespace obk {

// The fields of a form-encoded request body, decoded, and nothing from the address: a password is taken only
// where the client sends it, never from a query that proxies and browser histories keep.
class FormFields {
public:
    explicit FormFields(const httplib::Request& request);

    // The first value of the field; empty optional when the form has no such field.
    std::optional<std::string> First(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}  // namespace obk
