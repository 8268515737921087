#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "program/Tonlet/skin/CSkinDialog.h"
#include "program/Tonlet/web/CTabMenu.h"
#include "program/Tonlet/web/CWebPanel.h"

class MeadowWindows;

// The side panel beside the main window: the content view with the page of the chosen tab, the news view, the tab
// menu, and the chat's windows when the chat tab is chosen. It follows the main window through the dock.
class CContentPanel : public CSkinDialog {
public:
    static constexpr int kWindowNumber = 28;
    static constexpr int kContent = 5102;
    static constexpr int kClose = 5103;
    static constexpr int kTabMenu = 5104;
    static constexpr int kTabMenuDown = 5105;
    static constexpr int kTabMenuUp = 5106;
    static constexpr int kAd = 5107;
    static constexpr std::uint32_t kTimerRetry = 33;
    static constexpr std::uint32_t kTimerForeignPage = 111;
    static constexpr std::uint32_t kRetryMs = 5000;
    static constexpr std::uint32_t kMsgEnterRoom = 0x80D3;
    // Also what the listener's programmes panel posts when the list changed: the intro opens again with it.
    static constexpr std::uint32_t kMsgLeaveRoom = 0x80DA;
    static constexpr int kChatTabItem = 5503;
    static constexpr std::uint32_t kForeignPageMs = 3000;

    explicit CContentPanel(MeadowWindows& meadow);
    ~CContentPanel() override;

    // Makes the window with its views, hidden; false when its skin cannot be loaded.
    bool Open(platform::WindowHandle mainWindow);
    bool ReloadSkin();
    // Beside the main window's right edge, or its left one when the work area ends first; the main window moves
    // when neither side has room.
    void PlaceBeside(platform::Window& mainWindow);
    void Show(bool shown);
    bool IsShown() const;
    // Makes the content view ready before a tab chooses its page.
    void PrepareContent() { EnsureContent(); }

    int CurrentItem() const { return m_currentItem; }
    CWebPanel* Content() const { return m_content.get(); }
    CWebPanel* Ad() const { return m_ad.get(); }
    CTabMenu& TabMenu() { return m_tabMenu; }
    bool HoldsChat() const;

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    platform::Rect ElementRect(int element) const;
    void PlaceViews();
    void LoadPages();
    void SelectMenuItem(int item);
    void OnTabLink(std::uint32_t msg, platform::WParam ticket, platform::LParam lParam);
    void ShowMutablePage(const std::string& rest);
    void ShowMeadow(const std::string& parameters);
    void EnterRoom(platform::WParam ticket);
    bool EnsureContent();
    void NavigateContent(const std::string& address);
    void CloseContent();
    void OnTimer(std::uint32_t id);

    MeadowWindows& m_meadow;
    platform::WindowHandle m_mainWindow = 0;
    std::unique_ptr<CWebPanel> m_content;
    std::unique_ptr<CWebPanel> m_ad;
    CTabMenu m_tabMenu;
    int m_currentItem = 0;
    bool m_pagesLoaded = false;
    // The tab link to show again when the panel is shown again.
    std::uint32_t m_restoreMessage = 0;
    std::string m_restoreText;
};
