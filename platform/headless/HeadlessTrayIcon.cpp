/*
 * Records what a tray icon would show, and turns clicks made by tests into messages posted on the
 * headless loop.
 */
#include "platform/headless/HeadlessTrayIcon.h"

#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessMessageLoop.h"

namespace platform {

namespace {

constexpr std::size_t kTooltipBytes = 63;

}  // namespace

HeadlessTrayIcon::~HeadlessTrayIcon()
{
    // Tells the loop to forget this icon as it is destroyed.
    m_loop.ForgetTrayIcon(*this);
}

bool HeadlessTrayIcon::Add(WindowHandle owner, std::uint32_t callbackMessage, cairo_surface_t* image,
                           const std::string& tooltip)
{
    m_owner = owner;
    m_callbackMessage = callbackMessage;
    m_hasImage = image != nullptr;
    // The tooltip is cut to at most kTooltipBytes bytes through util::Cp949::CutToBytes. A
    // repeated Add replaces every field and counts once more.
    m_tooltip = std::string(util::Cp949::CutToBytes(tooltip, kTooltipBytes));
    m_shown = true;
    ++m_addCount;
    return true;
}

bool HeadlessTrayIcon::Click(bool left)
{
    if (!m_shown) {
        return false;
    }
    // The button-up message goes in the last parameter, with 0 before it, and the result of the
    // post is returned.
    return m_loop.PostMessage(m_owner, m_callbackMessage, 0, left ? kMsgLButtonUp : kMsgRButtonUp);
}

}  // namespace platform
