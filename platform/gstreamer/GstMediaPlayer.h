#pragma once

#include <memory>
#include <string>

#include "platform/MediaPlayer.h"
#include "platform/gstreamer/GstRefs.h"

namespace platform {

// One playbin, sound only. Its bus is watched from the main context of the thread that made the player, and
// every message becomes a play state or an event there.
class GstMediaPlayer : public MediaPlayer {
public:
    // Null when playbin cannot be made.
    static std::unique_ptr<GstMediaPlayer> Create(MediaPlayerEvents& events);

    GstMediaPlayer(MediaPlayerEvents& events, GstElementRef playbin);
    ~GstMediaPlayer() override;
    GstMediaPlayer(const GstMediaPlayer&) = delete;
    GstMediaPlayer& operator=(const GstMediaPlayer&) = delete;

    bool SetUrl(const std::string& address) override;
    std::string Url() const override { return m_url; }
    bool Play() override;
    void Stop() override;
    void Pause() override;
    void SetVolume(int volume) override;
    int Volume() const override;
    void SetMute(bool muted) override;
    bool IsMuted() const override;
    void SetBufferingTimeMs(int ms) override;
    int BufferingTimeMs() const override;
    PlayState State() const override { return m_state; }

private:
    static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    void OnMessage(GstMessage* message);
    void OnBuffering(GstMessage* message);
    void OnStateChanged(GstMessage* message);
    void OnTag(GstMessage* message);
    void OnEndOfStream();

    bool LoadUri();
    bool IsPipelinePlaying() const;
    void Halt();
    void FailAtOnce();
    void Fail(const std::string& utf8Description);
    void ChangeState(PlayState state);

    MediaPlayerEvents& m_events;
    GstElementRef m_playbin;
    GstBusRef m_bus;
    std::string m_url;
    // What the caller wants of the pipeline; buffering may hold it in PAUSED meanwhile.
    GstState m_target = GST_STATE_NULL;
    bool m_buffering = false;
    std::string m_utf8Title;
    PlayState m_state = PlayState::Undefined;
    // Counts the caller's commands, so that a handler which gave one is not overruled by the rest of a report.
    unsigned m_commands = 0;
};

}  // namespace platform
