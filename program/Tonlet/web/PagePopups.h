#pragma once

#include <string>

#include "platform/Platform.h"

// The popup windows that web panels open for their pages' popup links.
class PagePopups {
public:
    virtual ~PagePopups() = default;
    // Shows the page in a modal popup over the owner and returns when it has closed. The style is a popup style
    // name ("popA" …); title and address are CP949.
    virtual void OpenPagePopup(platform::WindowHandle owner, const std::string& style, const std::string& title,
                               const std::string& address) = 0;
};
