/*
 * Makes players only while available and remembers the newest; a dying player's Forget clears that
 * pointer only if it names that player, so when an older player ends the newer one stays tracked.
 */
#include "platform/headless/FakeMediaSystem.h"

#include "platform/headless/FakeMediaPlayer.h"

namespace platform {

std::unique_ptr<MediaPlayer> FakeMediaSystem::CreatePlayer(MediaPlayerEvents& events)
{
    if (!m_available) {
        return nullptr;
    }
    auto player = std::make_unique<FakeMediaPlayer>(*this, events);
    m_player = player.get();
    return player;
}

void FakeMediaSystem::Forget(const FakeMediaPlayer& player)
{
    if (m_player == &player) {
        m_player = nullptr;
    }
}

}  // namespace platform
