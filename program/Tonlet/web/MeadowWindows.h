#pragma once

#include "platform/Platform.h"

// The chat's windows in the side panel's content area: the intro window with the rooms, and the chat window.
class MeadowWindows {
public:
    virtual ~MeadowWindows() = default;
    // Opens the intro window on the side panel's window at the rectangle; its messages go to the side panel.
    virtual void OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds) = 0;
    virtual void CloseIntroAndChat() = 0;
    virtual bool HoldsChat() const = 0;
    virtual void Place(const platform::Rect& bounds) = 0;
};
