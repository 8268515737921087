/*
 * Keeps the player's settings and state in memory and logs each call before acting on it; every
 * state change goes through EmitState, which notifies the events object only on a real change.
 */
#include "platform/headless/FakeMediaPlayer.h"

#include <algorithm>

#include "platform/headless/FakeMediaSystem.h"

namespace platform {

FakeMediaPlayer::FakeMediaPlayer(FakeMediaSystem& system, MediaPlayerEvents& events)
    : m_system(system), m_events(events)
{
}

FakeMediaPlayer::~FakeMediaPlayer()
{
    // Clears the system's pointer to this player, so Player() never returns a destroyed one.
    m_system.Forget(*this);
}

bool FakeMediaPlayer::SetUrl(const std::string& address)
{
    m_calls.push_back("SetUrl " + address);
    m_url = address;
    // Ready is reported even for an empty address, though the call then returns false.
    EmitState(PlayState::Ready);
    return !address.empty();
}

bool FakeMediaPlayer::Play()
{
    m_calls.push_back("Play");
    if (m_url.empty()) {
        EmitError("no address to play");
        return false;
    }
    // From any state but Transitioning, Buffering or Playing, Play reports Transitioning;
    // otherwise it reports nothing.
    if (!IsStarted()) {
        EmitState(PlayState::Transitioning);
    }
    return true;
}

void FakeMediaPlayer::Stop()
{
    m_calls.push_back("Stop");
    EmitState(PlayState::Stopped);
}

void FakeMediaPlayer::Pause()
{
    m_calls.push_back("Pause");
    if (IsStarted()) {
        EmitState(PlayState::Paused);
    }
}

void FakeMediaPlayer::SetVolume(int volume)
{
    m_calls.push_back("SetVolume " + std::to_string(volume));
    // The log keeps the requested value and the field keeps the clamped one: SetVolume(150) logs
    // "SetVolume 150" and stores 100.
    m_volume = std::clamp(volume, 0, 100);
}

void FakeMediaPlayer::SetMute(bool muted)
{
    m_calls.push_back(std::string("SetMute ") + (muted ? "1" : "0"));
    m_muted = muted;
}

void FakeMediaPlayer::SetBufferingTimeMs(int ms)
{
    m_calls.push_back("SetBufferingTimeMs " + std::to_string(ms));
    m_bufferingMs = std::clamp(ms, 0, 60000);
}

void FakeMediaPlayer::EmitState(PlayState state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    m_events.OnPlayState(state);
}

void FakeMediaPlayer::EmitBuffering(int percent)
{
    m_events.OnBuffering(percent);
}

void FakeMediaPlayer::EmitTitle(const std::string& cp949Title)
{
    m_events.OnTitle(cp949Title);
}

void FakeMediaPlayer::EmitError(const std::string& cp949Description)
{
    m_events.OnError(cp949Description);
    EmitState(PlayState::Stopped);
}

bool FakeMediaPlayer::IsStarted() const
{
    return m_state == PlayState::Transitioning || m_state == PlayState::Buffering || m_state == PlayState::Playing;
}

}  // namespace platform
