#pragma once

#include <string>

#include "platform/Platform.h"

class MainWindow;

// The live channels as the main window plays them: the channel choice, the player and the logs that go with them.
class Playback {
public:
    virtual ~Playback() = default;

    // The main window the player reports to while it exists; null when it is gone.
    virtual void Attach(MainWindow* main) = 0;
    // Makes the player, whose messages go to the window.
    virtual void CreatePlayer(platform::WindowHandle window) = 0;
    virtual void SelectChannel(const std::string& channel, bool automatic) = 0;
    virtual void PlayChannel(const std::string& channel, bool restart) = 0;
    virtual void StopPlaying(bool resetClient) = 0;
    virtual void SendChannelClickLog() = 0;
    virtual void TakeProgrammeOnAir() = 0;
    virtual void ReportListening() = 0;
    // The listening log that ends the session; it goes while the session still counts.
    virtual void SendLogoutListeningLog() = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void SetMute(bool muted) = 0;
    virtual void StopPeerClient() = 0;
};
