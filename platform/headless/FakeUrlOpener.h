/*
 * Opener that launches nothing and lists, in order, the addresses it accepted, for tests to check.
 */
#pragma once

#include <vector>

#include "platform/UrlOpener.h"

namespace platform {

class FakeUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

}  // namespace platform
