#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// What the login and the player ask of the main window: its handle as the owner of their dialogs, its timers, the
// channel buttons, the buffering display, the listening count, the play state and the programme's pages. The main window implements it
// and hands itself to them while it exists.
class MainWindow {
public:
    // The main window's timers that the player arms; the main window handles them.
    enum Timer : std::uint32_t {
        kTimerProgrammeEnd = 2,
        kTimerChannelLog = 8,
        kTimerSelectChannel = 10,
        kTimerNoticeDue = 18,
    };

    virtual ~MainWindow() = default;

    virtual platform::WindowHandle OwnerWindow() const = 0;
    virtual void StartTimer(std::uint32_t id, std::uint32_t ms) = 0;
    virtual void StopTimer(std::uint32_t id) = 0;
    // False, with nothing armed, when the wait is longer than a timer should run.
    virtual bool StartWait(std::uint32_t id, std::int64_t seconds) = 0;
    virtual void UpdateChannelButtons(const std::string& channel, bool viewer) = 0;
    virtual void RemoveBufferingDisplay() = 0;
    virtual bool IsMuted() const = 0;
    virtual void StartListeningCount() = 0;
    virtual void StopListeningCount() = 0;
    virtual void SetPlayStarted(bool started) = 0;
    // Loads the programme's title page into the title view.
    virtual void ShowTitlePage(const std::string& address) = 0;
    // Another channel was selected: the pages that show the channel's programme load again.
    virtual void ReloadChannelPages() = 0;
};
