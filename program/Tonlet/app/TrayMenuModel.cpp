/*
 * Builds a fresh tray menu from a State snapshot. Enabled flags, and the wake or sleep text,
 * follow the state, and test mode inserts one extra item. Nothing is kept between calls.
 */
#include "program/Tonlet/app/TrayMenuModel.h"

#include "program/Tonlet/core/Texts.h"

namespace {

// Only command, text and enabled are set; every other field keeps MenuItem's default.
platform::MenuItem Item(int command, const util::Cp949Literal& text, bool enabled = true)
{
    platform::MenuItem item;
    item.command = command;
    item.text = text.Get();
    item.enabled = enabled;
    return item;
}

}  // namespace

platform::Menu TrayMenuModel::Build(const State& state)
{
    // The player's own buttons stand in for the radio items while the viewer or a recording has the sound.
    const bool radioFree = state.loggedIn && !state.viewerOpen && !state.onDemandLoaded;

    platform::MenuItem onTop = Item(kCmdOnTop, texts::kTrayOnTop);
    onTop.checked = state.onTop;
    platform::MenuItem shortcuts;
    // The shortcuts entry has only a text and a submenu, with no command set.
    shortcuts.text = texts::kTrayShortcuts.Get();
    shortcuts.submenu = {Item(kCmdSchedule, texts::kTraySchedule), Item(kCmdLarkHome, texts::kTrayLarkHome),
                         Item(kCmdPulseHome, texts::kTrayPulseHome), Item(kCmdHomePage, texts::kTrayHomePage)};

    // Play needs play not started and Stop needs it started, and both need radioFree, so the two
    // are never enabled together.
    platform::Menu menu = {
        onTop,
        Item(kCmdWake, state.mainWindowVisible ? texts::kTraySleep : texts::kTrayWake, state.loggedIn),
        platform::MenuItem::Separator(),
        Item(kCmdPlay, texts::kTrayPlay, radioFree && !state.playStarted),
        Item(kCmdStop, texts::kTrayStop, radioFree && state.playStarted),
        platform::MenuItem::Separator(),
        shortcuts,
        Item(kCmdPreferences, texts::kTrayPreferences, state.loggedIn),
        platform::MenuItem::Separator(),
        Item(kCmdLogin, texts::kTrayLogin, !state.loggedIn),
        Item(kCmdLogout, texts::kTrayLogout, state.loggedIn),
        platform::MenuItem::Separator(),
        Item(kCmdAbout, texts::kTrayAbout),
        Item(kCmdExit, texts::kTrayExit),
    };
    if (state.testAd) {
        // Counting from 0 over the fourteen entries, position 12 puts the test item after the last
        // separator and before About.
        menu.insert(menu.begin() + kAdTestPosition, Item(kCmdAdTest, texts::kTrayAdTest));
    }
    return menu;
}
