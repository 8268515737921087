#pragma once

#include <memory>

#include "platform/MediaPlayer.h"

namespace platform {

class FakeMediaPlayer;

// Hands out scripted players and keeps track of the one made last, so a test can drive it. It must outlive
// its players.
class FakeMediaSystem : public MediaSystem {
public:
    FakeMediaSystem() = default;
    FakeMediaSystem(const FakeMediaSystem&) = delete;
    FakeMediaSystem& operator=(const FakeMediaSystem&) = delete;

    bool IsAvailable() const override { return m_available; }
    std::unique_ptr<MediaPlayer> CreatePlayer(MediaPlayerEvents& events) override;

    void SetAvailable(bool available) { m_available = available; }
    // The player made last, while it lives; null before the first and after it is gone.
    FakeMediaPlayer* Player() const { return m_player; }

private:
    friend class FakeMediaPlayer;
    void Forget(const FakeMediaPlayer& player);

    bool m_available = true;
    FakeMediaPlayer* m_player = nullptr;
};

}  // namespace platform
