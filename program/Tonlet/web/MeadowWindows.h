#pragma once

#include <string>

#include "platform/Platform.h"

// The chat's windows in the side panel's content area: the intro window with the rooms, and the chat window.
class MeadowWindows {
public:
    virtual ~MeadowWindows() = default;
    // Opens the intro window on the side panel's window at the rectangle; its messages go to the side panel.
    virtual void OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds) = 0;
    virtual void CloseIntroAndChat() = 0;
    virtual bool HoldsChat() const = 0;
    virtual bool ShowsIntro() const = 0;
    virtual void Place(const platform::Rect& bounds) = 0;
    // A request to enter a room, "<who>&<room key>": the intro closes, the chat window is made when it is missing,
    // and the request goes on to it.
    virtual void EnterRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds,
                           const std::string& request) = 0;
    // The chat window ended the stay: it goes, and the intro opens again (with the listener's programmes as they
    // are now).
    virtual void LeaveRoom(platform::WindowHandle sidePanel, const platform::Rect& bounds) = 0;
};
