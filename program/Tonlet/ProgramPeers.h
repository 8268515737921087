/*
 * Overrides the MainWindowPeers calls for login, the service's lists, channels and playback, the
 * timed popups and the broadcast plan. Every other call keeps the base class's do-nothing answer.
 */
#pragma once

#include <memory>

#include "program/Tonlet/CPlayerHost.h"
#include "program/Tonlet/ChannelPlayer.h"
#include "program/Tonlet/MainWindowPeers.h"
#include "program/Tonlet/MemberLogin.h"

// The parts of the program the main window calls into, as far as they are built.
class ProgramPeers : public MainWindowPeers {
public:
    bool Login() override;
    void Logout() override;
    bool IsLoginDialogOpen() const override;
    void BringLoginDialogToFront() override;

    void FetchBroadcastPlan() override;
    void FetchMyPrograms() override;
    void FetchChatLists() override;
    void FetchTabMenuSchedule() override;
    std::string ClockTick() override;
    void DailyRefresh() override;
    bool FetchBalloons() override;
    bool FetchTimedAds() override;
    bool FetchKeywordSchedule() override;
    bool FetchLoginAds() override;
    std::optional<DueEntry> NextBalloon() override;
    std::optional<DueEntry> NextTimedAd() override;
    std::optional<Keyword> CheckKeywords() override;
    std::string ScheduledTabLink() override;
    bool HasBroadcastPlan() const override;
    std::optional<bool> VisibleRadioOnAir(const std::string& channel) override;

    void CreateChildViews(platform::WindowHandle window) override;
    void SelectChannel(const std::string& channel, bool automatic) override;
    void PlayChannel(const std::string& channel, bool restart) override;
    void StopPlaying(bool resetClient) override;
    void SendChannelClickLog() override;
    void TakeProgrammeOnAir() override;
    void ReportListening() override;
    void SetVolume(int volume) override;
    void SetMute(bool muted) override;
    void StopPeerClient() override;

    // Read-only access to the channel player's state for callers outside the main-window calls.
    const ChannelPlayer& Channels() const { return m_channels; }

private:
    MemberLogin m_login;
    ChannelPlayer m_channels;
    // Empty until CreateChildViews runs. The volume, mute and peer-client calls check it first and
    // do nothing while it is empty.
    std::unique_ptr<CPlayerHost> m_playerHost;
};
