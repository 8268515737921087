#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/popups/BalloonLinks.h"
#include "program/Tonlet/popups/BalloonText.h"
#include "program/Tonlet/service/ServiceQueries.h"

class CBalloonDlg;

// Keeps the one notification balloon there is: a new balloon replaces the one shown, and a dismissed balloon is
// deleted on the next tick of a 50 ms timer of a window of its own, outside every handler of the balloon.
// A click's action is carried out here: the page through the service's way of opening pages in the desktop's
// browser (the session goes only to the service's own hosts), the messages to the main window while it exists.
class BalloonWindows : public platform::WindowHandler {
public:
    static constexpr std::uint32_t kTimerReap = 21;
    static constexpr std::uint32_t kReapMs = 50;

    // showAllWindows brings every window of the program out, as the tray does; the viewer and tab links call it
    // before their message goes. Empty: those links only send their message.
    BalloonWindows(ServiceQueries& service, std::function<void()> showAllWindows);
    ~BalloonWindows() override;
    BalloonWindows(const BalloonWindows&) = delete;
    BalloonWindows& operator=(const BalloonWindows&) = delete;

    // The entry of the balloon list with that id, marked used and shown; an unknown id changes nothing.
    void ShowEntry(const std::string& id);
    // The chat's notices (0x80E7 to 0x80EA, lParam pointing at the notice's std::vector<std::string> for the
    // length of the call) become the program's own balloons. True when the message was one of them; a notice
    // without its texts shows nothing.
    bool OnNotification(std::uint32_t msg, platform::LParam lParam);
    void Show(const BalloonText::Lines& lines, const std::string& link);

    // The balloon shown or dismissed and not yet deleted; null when there is none.
    const CBalloonDlg* Current() const { return m_balloon.get(); }

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    void Perform(const BalloonLinks::Action& action);
    void OnDismissed();

    ServiceQueries& m_service;
    std::function<void()> m_showAllWindows;
    // Made with the first balloon, so the loop exists; kept while this does.
    std::unique_ptr<platform::Window> m_reaper;
    std::unique_ptr<CBalloonDlg> m_balloon;
};
