#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// The windows that come and go over the main window: popups of pages, balloons, advertisements and the
// scrolling text.
class PopupWindows {
public:
    virtual ~PopupWindows() = default;

    // A message of the main window that the popup windows handle (the chat's notifications, which become
    // balloons); true when they took it.
    virtual bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;

    // Runs a modal popup of the "_common_" pack with a page; false when one with that title is open already.
    virtual bool RunPopup(const std::string& title, const std::string& style, const std::string& address) = 0;
    virtual bool IsPopupOpen(const std::string& title) const = 0;
    virtual void BringPopupsToFront() = 0;
    virtual void EndFirstPopup() = 0;
    virtual void ShowBalloon(const std::string& id) = 0;
    virtual void ShowPopAd(const std::string& id) = 0;
    virtual void ShowLoginAd() = 0;
    virtual bool IsSurpriseAdOpen() const = 0;
    virtual void OpenSurpriseAd(const std::string& address) = 0;
    virtual void HideCompanions() = 0;
    virtual void ShowLoginAdWindow(bool shown) = 0;
    virtual bool LoginAdWindowExists() const = 0;
    // True when a logout advertisement was due and shown.
    virtual bool ShowLogoutAd() = 0;
    virtual void ShowScrollingText(bool shown) = 0;
    virtual void RepaintScrollingText() = 0;
    // The scrolling text's background, as 0xRRGGBB.
    virtual void SetScrollingTextBackground(std::uint32_t rgb) = 0;
    // The scrolling notices are to be fetched again at their next turn.
    virtual void MarkNoticeReloadDue() = 0;
    // The scrolling text's text has left it: the next notice comes in (after a reload when one is due).
    virtual void NextNotice() = 0;
    // The main window moved: the scrolling text, the viewer and the login advertisement keep their places on it.
    virtual void FollowMainWindow() = 0;
};
