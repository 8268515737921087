#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"

// The administrator's box that names the member to mute: the id filled in and focused, OK or Cancel.
class CMuteDlg : public platform::WindowHandler {
public:
    static constexpr int kIdEdit = 1128;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // The id as it was read back on OK; none when the listener cancelled or the box could not be made.
    static std::optional<std::string> Ask(platform::WindowHandle owner, const std::string& id);

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OnPaint(cairo_t* cr) override;

private:
    bool Create(platform::WindowHandle owner, const std::string& id);
    void End(int code);

    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::Control> m_line;
    std::unique_ptr<platform::Control> m_label;
    std::unique_ptr<platform::Control> m_id;
    std::unique_ptr<platform::Control> m_okButton;
    std::unique_ptr<platform::Control> m_cancelButton;
    std::string m_answer;
};
