#pragma once

#include <string>

#include "platform/TrayIcon.h"

namespace platform {

class HeadlessMessageLoop;

// A tray icon that only remembers what it shows; tests click it.
class HeadlessTrayIcon : public TrayIcon {
public:
    HeadlessTrayIcon(HeadlessMessageLoop& loop, bool embedded) : m_loop(loop), m_embedded(embedded) {}
    ~HeadlessTrayIcon() override;
    HeadlessTrayIcon(const HeadlessTrayIcon&) = delete;
    HeadlessTrayIcon& operator=(const HeadlessTrayIcon&) = delete;

    bool Add(WindowHandle owner, std::uint32_t callbackMessage, cairo_surface_t* image,
             const std::string& tooltip) override;
    void Remove() override { m_shown = false; }
    bool IsShown() const override { return m_shown; }
    bool IsEmbedded() const override { return m_embedded; }

    const std::string& Tooltip() const { return m_tooltip; }
    bool HasImage() const { return m_hasImage; }
    int AddCount() const { return m_addCount; }
    // Posts the callback of a left or right click to the owner; false while the icon is not shown.
    bool Click(bool left);

private:
    HeadlessMessageLoop& m_loop;
    bool m_embedded;
    bool m_shown = false;
    bool m_hasImage = false;
    int m_addCount = 0;
    WindowHandle m_owner = 0;
    std::uint32_t m_callbackMessage = 0;
    std::string m_tooltip;
};

}  // namespace platform
