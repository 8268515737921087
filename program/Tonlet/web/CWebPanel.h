#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/web/CTonletWeb.h"

class PagePopups;

// A named browser view on an element of a skinned window. Its links arrive at the panel's own (never shown)
// window: the popup links open a popup here, the play links and the chat pages' requests end here, and every other
// message goes on to the panel's parent unchanged.
class CWebPanel : public platform::WindowHandler {
public:
    static constexpr const char* kProcessGroup = "pages";

    explicit CWebPanel(std::string name);
    ~CWebPanel() override;
    CWebPanel(const CWebPanel&) = delete;
    CWebPanel& operator=(const CWebPanel&) = delete;

    // The view goes on the host window at the rectangle; its messages go on to the parent. False when the view
    // cannot be made.
    bool Create(platform::WindowHandle host, const platform::Rect& bounds, platform::WindowHandle parent,
                const platform::WebViewOptions& options = {});
    bool Exists() const { return m_web != nullptr; }

    // Loads a page, with the listener's session when the address is the service's own; false when the address
    // is refused (anything but http, https and about:blank).
    bool Navigate(const std::string& address);
    void Refresh();
    void Place(const platform::Rect& bounds);
    void Show(bool shown);
    bool IsShown() const;
    void SetTitleCheck(bool on);

    const std::string& Name() const { return m_name; }
    platform::WindowHandle Handle() const { return m_window ? m_window->Handle() : 0; }
    platform::WindowHandle Parent() const { return m_parent; }
    // The view, while the panel exists.
    CTonletWeb* Web() const { return m_web.get(); }

    // The address a panel loads for the one given: the session ("otpkey", "uid", "userid") added for the
    // service's own http and https addresses that carry none yet, before a fragment; other web addresses
    // unchanged; none for anything else.
    static std::optional<std::string> SessionAddress(const std::string& address);
    // Who opens the popups of every panel; none until the popup windows exist.
    static void SetPopups(PagePopups* popups);
    static PagePopups* Popups();

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    bool OpenPopup(std::uint32_t msg, platform::WParam ticket);

    std::string m_name;
    std::unique_ptr<platform::Window> m_window;
    platform::WindowHandle m_parent = 0;
    std::unique_ptr<CTonletWeb> m_web;
    bool m_titleCheck = false;
};
