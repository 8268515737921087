/*
 * Every capability keeps the default of Capabilities' member initialisers.
 */
#include "platform/SystemInfo.h"

namespace platform {

Capabilities DesktopCapabilities()
{
    return Capabilities{};
}

}  // namespace platform
