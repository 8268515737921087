#pragma once

#include <string>

#include "platform/UrlOpener.h"

namespace platform {

// Hands web addresses to the desktop's opener program, found in $PATH unless given with a slash.
class XdgUrlOpener final : public UrlOpener {
public:
    explicit XdgUrlOpener(std::string launcher = "xdg-open");

    // True once the launcher has started; whether a browser appears is up to the launcher.
    bool Open(const std::string& url) override;

private:
    std::string m_launcher;
};

}  // namespace platform
