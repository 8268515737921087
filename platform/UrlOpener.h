#pragma once

#include <string>

namespace platform {

// Opens an address in the desktop's default browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Only http and https addresses are opened; false for anything else or when the browser cannot start.
    virtual bool Open(const std::string& url) = 0;
};

// The one rule for which addresses may leave the program.
bool IsWebUrl(const std::string& url);

}  // namespace platform
