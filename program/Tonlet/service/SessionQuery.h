#pragma once

#include <string>

// Appends the listener's identity ("uid=", "&otpkey=", "&userid=", values encoded) to a query or form body
// bound for the address given, but only when that address belongs to the service: the session key never
// goes anywhere else. False when nothing was appended.
bool AppendSessionQuery(std::string& text, const std::string& url);
