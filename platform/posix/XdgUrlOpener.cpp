/*
 * Opens a URL by starting the configured launcher with the URL as its only argument, once IsWebUrl
 * accepts it.
 */
#include "platform/posix/XdgUrlOpener.h"

#include "platform/posix/SpawnProcess.h"

namespace platform {

XdgUrlOpener::XdgUrlOpener(std::string launcher) : m_launcher(std::move(launcher))
{
}

bool XdgUrlOpener::Open(const std::string& url)
{
    // A rejected address starts nothing.
    return IsWebUrl(url) && SpawnProcess(m_launcher, {url}, true).has_value();
}

}  // namespace platform
