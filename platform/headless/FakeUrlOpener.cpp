/*
 * Records an address only when IsWebUrl accepts it; refused addresses leave no trace.
 */
#include "platform/headless/FakeUrlOpener.h"

namespace platform {

bool FakeUrlOpener::Open(const std::string& url)
{
    if (!IsWebUrl(url)) {
        return false;
    }
    m_opened.push_back(url);
    return true;
}

}  // namespace platform
