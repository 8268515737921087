/*
 * Stands in for the popup windows before the real ones exist. Every query returns false, and every
 * action does nothing.
 */
#pragma once

#include "program/Tonlet/popups/PopupWindows.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullPopupWindows : public PopupWindows {
public:
    // Returning false leaves every main-window message to the main window's own handling.
    bool OnMainWindowMessage(std::uint32_t, platform::WParam, platform::LParam) override { return false; }
    bool RunPopup(const std::string&, const std::string&, const std::string&) override { return false; }
    bool IsPopupOpen(const std::string&) const override { return false; }
    void BringPopupsToFront() override {}
    void EndFirstPopup() override {}
    void ShowBalloon(const std::string&) override {}
    void ShowPopAd(const std::string&) override {}
    void ShowLoginAd() override {}
    bool IsSurpriseAdOpen() const override { return false; }
    void OpenSurpriseAd(const std::string&) override {}
    void HideCompanions() override {}
    void ShowLoginAdWindow(bool) override {}
    bool LoginAdWindowExists() const override { return false; }
    // False reports that no logout advertisement was shown.
    bool ShowLogoutAd() override { return false; }
    void ShowScrollingText(bool) override {}
    void RepaintScrollingText() override {}
    void SetScrollingTextBackground(std::uint32_t) override {}
    void MarkNoticeReloadDue() override {}
    void NextNotice() override {}
    void FollowMainWindow() override {}
};
