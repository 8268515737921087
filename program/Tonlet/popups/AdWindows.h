#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/popups/CAdWnd.h"

// The program's advertisement windows, at most one of each kind: the timed advertisement of the service's timed
// list (and the tray's test of it), the login advertisement running now, and the logout advertisement that a
// logout or an exit waits for. They stand beside the main window, which the window dock names.
class AdWindows : public platform::WindowHandler {
public:
    AdWindows();
    ~AdWindows() override;
    AdWindows(const AdWindows&) = delete;
    AdWindows& operator=(const AdWindows&) = delete;

    // The timed advertisement of the list's entry, in place of an open one; nothing when no entry has the id.
    void ShowPopAd(const std::string& id);
    // A timed advertisement of the page, in place of an open one, that no entry names.
    void ShowPopAdPage(const std::string& address);
    // A timed advertisement is on the screen: its page has shown and it has neither closed nor been hidden.
    bool PopAdShown() const;
    void HidePopAd();

    // The entry of the login advertisements running now on the server's clock (of several, the one nearest the
    // end of the list), in place of an open login advertisement; nothing when none runs.
    void ShowLoginAd();
    // Shows the login advertisement once its page is there, or hides it and keeps it hidden.
    void ShowLoginAdWindow(bool shown);
    bool LoginAdExists() const;
    void CloseLoginAd();

    // Fetches the logout advertisements and runs the one running now modally, until the listener closes it or its
    // page has not loaded within the limit. True when one ran; false when none was due, the list could not be
    // fetched, or one runs already (its caller waits for it).
    bool ShowLogoutAd();

    // The main window moved: the login advertisement keeps its place at its left.
    void FollowMainWindow();

    CAdWnd* PopAd() const { return m_pop.get(); }
    CAdWnd* LoginAd() const { return m_login.get(); }
    CAdWnd* LogoutAd() const { return m_logout.get(); }

    // The closed windows' notes, which delete them.
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    std::unique_ptr<CAdWnd> OpenAd(CAdWnd::Kind kind, const std::string& address);
    platform::WindowHandle Keeper();
    static std::optional<platform::Rect> MainWindowBounds();

    std::unique_ptr<platform::Window> m_keeper;
    std::unique_ptr<CAdWnd> m_pop;
    std::unique_ptr<CAdWnd> m_login;
    std::unique_ptr<CAdWnd> m_logout;
};
