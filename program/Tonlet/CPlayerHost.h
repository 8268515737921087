#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MediaPlayer.h"
#include "platform/Platform.h"

// The live radio player: it plays the address it is given, and turns the player's state changes into the main
// window's messages for the buffering display and the restart after a stop.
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

    void OnPlayState(platform::PlayState state) override;
    void OnBuffering(int percent) override;
    void OnError(const std::string& cp949Description) override;
    void OnTitle(const std::string& cp949Title) override;

private:
    static constexpr std::uint32_t kSettleTimer = 1;

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void Post(std::uint32_t msg, platform::WParam wParam);

    platform::WindowHandle m_mainWindow;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::MediaPlayer> m_player;
};

extern CPlayerHost* g_playerHost;
extern int g_lastPlayerNotice;
