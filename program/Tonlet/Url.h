#pragma once

#include <optional>
#include <string>

// The host of an absolute http or https address, in lower case, without user information or port; empty when
// the address is not of that form.
std::optional<std::string> HostOfWebUrl(const std::string& url);
