#pragma once

namespace platform {

// What this desktop build can do, in one place: the program asks these instead of checking system versions.
struct Capabilities {
    bool opensPagesInDefaultBrowser = true;
    bool mixerInputSelection = true;
    bool timeMachine = true;
    bool automaticShutdown = true;
    bool toolbarAddOn = false;
};

struct OsVersion {
    int major = 0;
    int minor = 0;
    bool known = false;
};

Capabilities DesktopCapabilities();

}  // namespace platform
