#pragma once

#include <memory>
#include <string>

namespace platform {

// The numbers are those of the player the program was written for; its callers compare against them.
enum class PlayState {
    Undefined = 0,
    Stopped = 1,
    Paused = 2,
    Playing = 3,
    ScanForward = 4,
    ScanReverse = 5,
    Buffering = 6,
    Waiting = 7,
    MediaEnded = 8,
    Transitioning = 9,
    Ready = 10,
    Reconnecting = 11,
};

// What a player reports, always on the user-interface thread. A handler may call the player again, but must
// not destroy it. Texts are CP949.
class MediaPlayerEvents {
public:
    virtual ~MediaPlayerEvents() = default;

    virtual void OnPlayState(PlayState) {}
    // How full the network buffer is, 0 to 100, while the player fills it before playing on.
    virtual void OnBuffering(int /*percent*/) {}
    // The stream could not be played; the player then stops (PlayState::Stopped).
    virtual void OnError(const std::string& /*cp949Description*/) {}
    // The title the stream announces, again whenever it changes.
    virtual void OnTitle(const std::string& /*cp949Title*/) {}
};

// One stream player. All calls belong to the user-interface thread. A state change a call causes is reported
// before the call returns.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Stops what plays and remembers the address (an http or https address, or an absolute file path)
    // without starting it; the player becomes Ready. False when the address can never be played.
    virtual bool SetUrl(const std::string& address) = 0;
    // The address exactly as it was given.
    virtual std::string Url() const = 0;

    // Starts (or resumes) the address; the player is Transitioning until it plays, buffers or fails. False
    // when it failed at once (reported through OnError as well).
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;

    // 0 to 100; values outside are brought into range.
    virtual void SetVolume(int volume) = 0;
    virtual int Volume() const = 0;
    virtual void SetMute(bool muted) = 0;
    virtual bool IsMuted() const = 0;

    // How much of a network stream is held before it plays (0 to 60000 ms; 5000 until set).
    virtual void SetBufferingTimeMs(int ms) = 0;
    virtual int BufferingTimeMs() const = 0;

    virtual PlayState State() const = 0;
};

class MediaSystem {
public:
    virtual ~MediaSystem() = default;

    // False when no player can be made on this machine.
    virtual bool IsAvailable() const = 0;
    // Null when no player can be made. The events must outlive the player.
    virtual std::unique_ptr<MediaPlayer> CreatePlayer(MediaPlayerEvents& events) = 0;
};

}  // namespace platform
