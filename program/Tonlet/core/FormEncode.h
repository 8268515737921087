#pragma once

#include <string>
#include <string_view>

// Percent-encodes a value for a query or a form body: letters, digits and "-._~" stay, every other byte becomes
// "%XX", so a value can never add or change a parameter.
std::string FormEncode(std::string_view value);
