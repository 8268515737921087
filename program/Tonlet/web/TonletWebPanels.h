/*
 * Declares the working WebPanels: two web panels inside the main window, built with this object
 * and named "TonletWeb" and "ADWeb", and a side content panel owned through a pointer and made
 * only by OpenSidePanel. The chat windows object is held by reference, so it must outlive this
 * object, and it is handed to each side panel made.
 */
#pragma once

#include <memory>

#include "program/Tonlet/web/CContentPanel.h"
#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/MeadowWindows.h"
#include "program/Tonlet/web/WebPanels.h"

// The browser views of the main window: the programme's title page and the advertisement inside it, and the side
// panel beside it.
class TonletWebPanels : public WebPanels {
public:
    // Skin element numbers: the title page's spot, and the ad's spot with and without the board
    // area.
    static constexpr int kTitleElement = 5020;
    static constexpr int kAdWithBoard = 5067;
    static constexpr int kAdWithoutBoard = 5068;

    // The chat's windows go into the side panel when its chat tab is chosen.
    explicit TonletWebPanels(MeadowWindows& meadow) : m_meadow(meadow) {}
    ~TonletWebPanels() override;

    bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void CreateChildViews(platform::WindowHandle window) override;
    void PlaceChildViews(int windowNumber, bool boardArea) override;
    void ClearProgrammeDisplay() override;
    void ShowTitlePage(const std::string& address) override;
    void ReloadPlaylistTab() override;
    std::string ProgrammePageAddress(bool playList) override;
    bool SidePanelExists() const override { return m_sidePanel != nullptr; }
    bool SidePanelShown() const override;
    bool OpenSidePanel() override;
    void ShowSidePanel(bool shown) override;
    void DestroySidePanel() override;
    void PlaceSidePanel() override;
    int SidePanelWidth() const override;
    void PrepareSidePanel() override;
    void ReloadSidePanelSkin() override;
    bool SidePanelHoldsChat() const override;
    void PostToSidePanel(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OpenSidePanelTab(const std::string& link) override;
    void SidePanelTopMost(bool on) override;
    void SidePanelTransparency(int percent) override;
    int TabMenuItemCount() const override;

    // SidePanel is null until OpenSidePanel succeeds and after DestroySidePanel.
    CContentPanel* SidePanel() const { return m_sidePanel.get(); }
    CWebPanel& TitleView() { return m_title; }
    CWebPanel& AdView() { return m_ad; }

private:
    void PlaceView(CWebPanel& panel, int element);

    // Zero until CreateChildViews; OpenSidePanel opens the side panel on it.
    platform::WindowHandle m_mainWindow = 0;
    CWebPanel m_title{"TonletWeb"};
    CWebPanel m_ad{"ADWeb"};
    // The last layout given to PlaceChildViews, kept for placing views later.
    int m_windowNumber = 0;
    bool m_boardArea = false;
    // Not owned.
    MeadowWindows& m_meadow;
    std::unique_ptr<CContentPanel> m_sidePanel;
};
