#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// The browser views of the main window: the side panel beside it with its tabs, and the web panels inside it
// (the programme display among them).
class WebPanels {
public:
    virtual ~WebPanels() = default;

    // A message of the main window that the web panels handle (their links); true when they took it.
    virtual bool OnMainWindowMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;
    // Makes the web panels inside the main window.
    virtual void CreateChildViews(platform::WindowHandle window) = 0;
    // Puts them on their elements of the main window's skin window, as the board area is shown or not.
    virtual void PlaceChildViews(int windowNumber, bool boardArea) = 0;
    virtual void ClearProgrammeDisplay() = 0;
    virtual void ShowTitlePage(const std::string& address) = 0;
    // The side panel loads its play-list tab again when that is the tab it shows.
    virtual void ReloadPlaylistTab() = 0;
    virtual std::string ProgrammePageAddress(bool playList) = 0;
    virtual bool SidePanelExists() const = 0;
    virtual bool SidePanelShown() const = 0;
    // Creates the side panel when missing; false when it cannot be made.
    virtual bool OpenSidePanel() = 0;
    virtual void ShowSidePanel(bool shown) = 0;
    virtual void DestroySidePanel() = 0;
    virtual void PlaceSidePanel() = 0;
    // The side panel's width, for centring the pair; 0 without one.
    virtual int SidePanelWidth() const = 0;
    virtual void PrepareSidePanel() = 0;
    virtual void ReloadSidePanelSkin() = 0;
    virtual bool SidePanelHoldsChat() const = 0;
    virtual void PostToSidePanel(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;
    // Shows the tab the link names (a link of the tab menu, an "app://tab/..." address).
    virtual void OpenSidePanelTab(const std::string& link) = 0;
    virtual void SidePanelTopMost(bool on) = 0;
    virtual void SidePanelTransparency(int percent) = 0;
    virtual int TabMenuItemCount() const = 0;
};
