/*
 * Implements the headless window's members that reach the loop or clamp their input.
 */
#include "platform/headless/HeadlessWindow.h"

#include <algorithm>

#include "platform/headless/HeadlessMessageLoop.h"

namespace platform {

HeadlessWindow::HeadlessWindow(HeadlessMessageLoop& loop, WindowHandle handle, const WindowOptions& options,
                               WindowHandler& handler)
    : m_loop(loop), m_handle(handle), m_options(options), m_handler(handler)
{
}

HeadlessWindow::~HeadlessWindow()
{
    // Removes the handle from the loop, so the loop stops routing messages to this object once it
    // is gone.
    m_loop.Unregister(m_handle);
}

void HeadlessWindow::RestoreFromTaskBar()
{
    // Only a minimised window posts kMsgRestored, so a second call posts nothing.
    if (!m_minimized) {
        return;
    }
    m_minimized = false;
    m_loop.PostMessage(m_handle, kMsgRestored, 0, 0);
}

void HeadlessWindow::SetOpacity(double opacity)
{
    // For example, 1.4 is stored as 1.0 and -0.3 as 0.0.
    m_opacity = std::clamp(opacity, 0.0, 1.0);
}

}  // namespace platform
