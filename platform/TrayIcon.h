#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/Messages.h"

namespace platform {

// The program's icon in the desktop's notification area. Clicks on it are posted to the owner window as the
// callback message with the mouse message in lParam: kMsgLButtonUp for the left button, kMsgRButtonUp for the right.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Shows the icon; the image is copied. The tooltip is CP949 and is cut to its first 63 bytes.
    virtual bool Add(WindowHandle owner, std::uint32_t callbackMessage, cairo_surface_t* image,
                     const std::string& tooltip) = 0;
    // Taking away an icon that is not shown does nothing.
    virtual void Remove() = 0;
    virtual bool IsShown() const = 0;
    // Whether a notification area really shows it; without one, hiding the program's windows would leave the
    // listener no way back.
    virtual bool IsEmbedded() const = 0;
};

}  // namespace platform
