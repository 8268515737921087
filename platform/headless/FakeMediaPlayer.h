#pragma once

#include <string>
#include <vector>

#include "platform/MediaPlayer.h"

namespace platform {

class FakeMediaSystem;

// Plays nothing. It records every call and answers the calls with the states the real player reports at once
// (Ready, Transitioning, Paused, Stopped); a test scripts what the stream would do after that.
class FakeMediaPlayer : public MediaPlayer {
public:
    FakeMediaPlayer(FakeMediaSystem& system, MediaPlayerEvents& events);
    ~FakeMediaPlayer() override;
    FakeMediaPlayer(const FakeMediaPlayer&) = delete;
    FakeMediaPlayer& operator=(const FakeMediaPlayer&) = delete;

    bool SetUrl(const std::string& address) override;
    std::string Url() const override { return m_url; }
    bool Play() override;
    void Stop() override;
    void Pause() override;
    void SetVolume(int volume) override;
    int Volume() const override { return m_volume; }
    void SetMute(bool muted) override;
    bool IsMuted() const override { return m_muted; }
    void SetBufferingTimeMs(int ms) override;
    int BufferingTimeMs() const override { return m_bufferingMs; }
    PlayState State() const override { return m_state; }

    // Every call in order, as "SetUrl <address>", "Play", "Stop", "Pause", "SetVolume <n>", "SetMute <0|1>"
    // or "SetBufferingTimeMs <n>".
    const std::vector<std::string>& Calls() const { return m_calls; }

    // Reports a state, as the stream would; nothing when the player is in it already.
    void EmitState(PlayState state);
    void EmitBuffering(int percent);
    void EmitTitle(const std::string& cp949Title);
    // Fails the way the real player does: the error, then Stopped.
    void EmitError(const std::string& cp949Description);

private:
    bool IsStarted() const;

    FakeMediaSystem& m_system;
    MediaPlayerEvents& m_events;
    std::string m_url;
    int m_volume = 100;
    bool m_muted = false;
    int m_bufferingMs = 5000;
    PlayState m_state = PlayState::Undefined;
    std::vector<std::string> m_calls;
};

}  // namespace platform
