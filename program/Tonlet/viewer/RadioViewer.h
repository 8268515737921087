#pragma once

#include <string>

// The visible-radio viewer and the on-demand items played from its pages.
class RadioViewer {
public:
    virtual ~RadioViewer() = default;

    // The viewer is about to show a channel: it becomes the stored channel when the plan has it, and its programme on
    // air the current one.
    virtual void TakeViewerChannel(const std::string& channel) = 0;
    virtual bool ViewerExists() const = 0;
    // The size code tells the page how large the viewer is: 50 in the mini viewer, 100 inside the main window.
    virtual bool OpenViewer(int element, int skinWindow, const std::string& address, int sizeCode, bool reload) = 0;
    virtual void CloseViewer() = 0;
    virtual void ShowViewer(bool shown) = 0;
    virtual void PlaceViewer(int element) = 0;
    virtual void SetViewerSkin(int skinWindow) = 0;
    virtual std::string LastVideoPage() const = 0;
    virtual bool IsOnDemandLoaded() const = 0;
    virtual void StartOnDemand() = 0;
    virtual void ReleaseOnDemand() = 0;
};
