#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MediaPlayer.h"
#include "platform/Platform.h"
#include "program/Tonlet/player/CTAbacastClientX.h"

// The live radio player: it plays the address it is given, and turns the player's state changes into the main
// window's messages for the buffering display and the restart after a stop. A live channel may also come through
// the peer-to-peer client's relay; a watchdog then falls back to the direct stream when the relay does not
// deliver, and hands the player back to the relay when the client streams again later.
class CPlayerHost : public platform::MediaPlayerEvents, private platform::WindowHandler {
public:
    enum Notice { kSettled = 7000, kStalled = 7001, kBuffering = 7002 };
    enum Message : std::uint32_t { kMsgBuffering = 32889, kMsgSettled = 32890, kMsgStopped = 32915 };
    // The display settles this long after play began even without a buffering notice.
    static constexpr std::uint32_t kSettleMs = 10000;

    // The messages go to the main window; without a media system nothing plays.
    explicit CPlayerHost(platform::WindowHandle mainWindow);
    ~CPlayerHost() override;
    CPlayerHost(const CPlayerHost&) = delete;
    CPlayerHost& operator=(const CPlayerHost&) = delete;

    bool HasPlayer() const { return m_player != nullptr; }
    bool SetUrl(const std::string& address);
    std::string Url() const;
    bool Play();
    void Stop();
    // 0 … 100; the value is also the setting "Volume".
    void SetVolume(int volume);
    void SetMute(bool muted);
    int BufferingTimeMs() const;
    void SetBufferingTimeMs(int ms);
    platform::PlayState State() const;

    void SendPlayerNotice(Notice notice);

    // The peer-to-peer path; nothing of it runs unless the descriptor's "useabacast" is "1".
    static constexpr std::uint32_t kWatchdogTimer = 5000;
    static constexpr std::uint32_t kRetryTimer = 6000;
    static constexpr std::uint32_t kWatchdogMs = 500;
    static constexpr std::uint32_t kRetryMs = 60000;
    static constexpr std::uint32_t kConnectWaitMs = 200;
    // A client that keeps answering "busy" is given up after this many waits for it to become idle.
    static constexpr int kStartRounds = 3;

    bool EnsureClient();
    bool ClientExists() const { return m_p2pCreated; }
    // Starts the client on the channel's source; false when there is none or the client did not take it.
    bool ConnectChannel(const std::string& channel);
    int StartClient(const std::string& source);
    void StopClient(bool reset);
    void Reconnect();
    void FallbackToDirect();
    void OnClose();

    void OnPlayState(platform::PlayState state) override;
    void OnBuffering(int percent) override;
    void OnError(const std::string& cp949Description) override;
    void OnTitle(const std::string& cp949Title) override;

private:
    static constexpr std::uint32_t kSettleTimer = 1;

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void Post(std::uint32_t msg, platform::WParam wParam);
    void StartTimer(std::uint32_t id, std::uint32_t ms);
    void StopTimer(std::uint32_t id);
    void StopPlayerUnlessIdle();
    bool WaitForIdleClient();
    void ClearWatchdogCounters();
    void StartWatchdog();
    void OnWatchdogTick();
    // Points the player at the relay of a streaming client, or restarts or leaves a player that does not settle.
    void FollowStreamingClient();
    void OnRetryTick();
    void StopCreatedClient(bool forget);

    CTAbacastClientX m_p2pClient;
    bool m_p2pCreated = false;
    bool m_p2pBusy = false;
    bool m_creationFailed = false;
    std::string m_p2pSource;
    int m_ticks = 0;
    int m_failRounds = 0;
    int m_waitTicks = 0;
    int m_reconnects = 0;
    bool m_reportedStall = false;

    platform::WindowHandle m_mainWindow;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::MediaPlayer> m_player;
};
