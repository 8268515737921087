/*
 * Couples the channel player and the player host behind the main window's playback interface; the
 * window pointer and the host both start empty.
 */
#pragma once

#include <memory>

#include "program/Tonlet/player/CPlayerHost.h"
#include "program/Tonlet/player/ChannelPlayer.h"
#include "program/Tonlet/player/Playback.h"

// The live channels of the running program: the channel player and the player host, reporting to the main window.
class ChannelPlayback : public Playback {
public:
    void Attach(MainWindow* main) override;
    void CreatePlayer(platform::WindowHandle window) override;
    void SelectChannel(const std::string& channel, bool automatic) override;
    void PlayChannel(const std::string& channel, bool restart) override;
    void StopPlaying(bool resetClient) override;
    void SendChannelClickLog() override;
    void TakeProgrammeOnAir() override;
    void ReportListening() override;
    void SendLogoutListeningLog() override;
    void SetVolume(int volume) override;
    void SetMute(bool muted) override;
    void StopPeerClient() override;

    // Read access to the current programme, its title and its title-page address.
    const ChannelPlayer& Channels() const { return m_channels; }

private:
    // Null until Attach; while null, the channel calls are skipped.
    MainWindow* m_main = nullptr;
    ChannelPlayer m_channels;
    // Null until CreatePlayer.
    std::unique_ptr<CPlayerHost> m_playerHost;
};
