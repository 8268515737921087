/*
 * A WebPanels that does nothing: every call returns at once with false, 0, an empty address or no
 * action. This lets the main window call its web panels safely at any time.
 */
#pragma once

#include "program/Tonlet/web/WebPanels.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullWebPanels : public WebPanels {
public:
    // Returning false leaves every main-window message to the main window itself.
    bool OnMainWindowMessage(std::uint32_t, platform::WParam, platform::LParam) override { return false; }
    void CreateChildViews(platform::WindowHandle) override {}
    void PlaceChildViews(int, bool) override {}
    void ClearProgrammeDisplay() override {}
    void ShowTitlePage(const std::string&) override {}
    void ReloadPlaylistTab() override {}
    // An empty address means there is no programme page.
    std::string ProgrammePageAddress(bool) override { return {}; }
    bool SidePanelExists() const override { return false; }
    bool SidePanelShown() const override { return false; }
    // Opening always fails, so callers never see a side panel, and SidePanelWidth's 0 means there
    // is no pair to centre.
    bool OpenSidePanel() override { return false; }
    void ShowSidePanel(bool) override {}
    void DestroySidePanel() override {}
    void PlaceSidePanel() override {}
    int SidePanelWidth() const override { return 0; }
    void PrepareSidePanel() override {}
    void ReloadSidePanelSkin() override {}
    bool SidePanelHoldsChat() const override { return false; }
    void PostToSidePanel(std::uint32_t, platform::WParam, platform::LParam) override {}
    void OpenSidePanelTab(const std::string&) override {}
    void SidePanelTopMost(bool) override {}
    void SidePanelTransparency(int) override {}
    int TabMenuItemCount() const override { return 0; }
};
