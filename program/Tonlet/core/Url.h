#pragma once

#include <optional>
#include <string>

// The host of an absolute http or https address, in lower case, without user information or port; empty when
// the address is not of that form.
std::optional<std::string> HostOfWebUrl(const std::string& url);

// The scheme, host and port of an absolute http or https address ("http://host:port"), without user information;
// empty when the address is not of that form.
std::optional<std::string> OriginOfWebUrl(const std::string& url);
