#pragma once

#include <memory>

#include "platform/MediaPlayer.h"

namespace platform {

// Players over GStreamer's playbin.
class GstMediaSystem : public MediaSystem {
public:
    // Prepares GStreamer for the process; null when it cannot be prepared.
    static std::unique_ptr<GstMediaSystem> Create();

    bool IsAvailable() const override { return m_available; }
    // The player watches its messages from the main context of the calling thread, so it is made on the
    // user-interface thread, whose loop runs that context.
    std::unique_ptr<MediaPlayer> CreatePlayer(MediaPlayerEvents& events) override;

private:
    GstMediaSystem();

    bool m_available;
};

}  // namespace platform
