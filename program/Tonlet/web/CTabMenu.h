#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/web/CWebPanel.h"

// The side panel's tab menu: the service's tab page in a view that stays hidden until the page is there, the
// item it marks, and the page's loads: retried twice a second apart when what came is not the service's page,
// and again at the day's reload times.
class CTabMenu : public platform::WindowHandler {
public:
    static constexpr std::uint32_t kTimerRetry = 1;
    static constexpr std::uint32_t kTimerReload = 2;
    static constexpr int kRetries = 2;
    static constexpr std::uint32_t kRetryMs = 1000;

    CTabMenu() = default;
    ~CTabMenu() override;
    CTabMenu(const CTabMenu&) = delete;
    CTabMenu& operator=(const CTabMenu&) = delete;

    // Makes the menu on the side panel at the rectangle; the tab links of its page go to the side panel.
    bool Create(platform::WindowHandle sidePanel, const platform::Rect& bounds);
    void Place(const platform::Rect& bounds);
    platform::WindowHandle Handle() const { return m_window ? m_window->Handle() : 0; }

    // Loads the page, for the menu named (empty: the page chooses).
    void LoadPage(const std::string& menuId);
    const std::string& Address() const { return m_address; }
    // The item marked, 0 for none.
    int Highlighted() const { return m_highlighted; }
    CWebPanel* Panel() const { return m_panel.get(); }

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    void Navigate();
    void ScheduleReload();
    void Highlight(int item);

    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<CWebPanel> m_panel;
    platform::WindowHandle m_sidePanel = 0;
    std::string m_address;
    int m_retries = 0;
    int m_highlighted = 0;
};
