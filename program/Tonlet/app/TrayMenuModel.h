#pragma once

#include "platform/Menu.h"

// The tray menu as it reads for the state of the moment; the tray icon and the main window's right click show
// the same menu.
class TrayMenuModel {
public:
    enum Command {
        kCmdPreferences = 32775,
        kCmdWake = 32776,
        kCmdExit = 32777,
        kCmdHomePage = 32780,
        kCmdSchedule = 32781,
        kCmdLarkHome = 32782,
        kCmdPulseHome = 32783,
        kCmdPlay = 32785,
        kCmdStop = 32786,
        kCmdAbout = 32787,
        kCmdLogin = 32821,
        kCmdLogout = 32822,
        kCmdOnTop = 32825,
        kCmdAdTest = 33068,
    };
    // Where the advertisement test item goes in test mode, counting separators and the shortcuts sub-menu.
    static constexpr int kAdTestPosition = 12;

    struct State {
        bool loggedIn = false;
        bool playStarted = false;
        bool viewerOpen = false;
        bool onDemandLoaded = false;
        bool onTop = false;
        bool mainWindowVisible = false;
        bool testAd = false;
    };

    static platform::Menu Build(const State& state);
};
