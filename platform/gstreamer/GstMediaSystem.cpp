/*
 * Prepares GStreamer once per process and makes sound players, but only when the playbin factory
 * is registered.
 */
#include "platform/gstreamer/GstMediaSystem.h"

#include <mutex>

#include "platform/gstreamer/GstMediaPlayer.h"
#include "platform/gstreamer/GstRefs.h"

namespace platform {
namespace {

bool HasPlaybin()
{
    // Only checks that the factory is registered; the found reference is released at once.
    return GstElementFactoryRef(gst_element_factory_find("playbin")) != nullptr;
}

}  // namespace

std::unique_ptr<GstMediaSystem> GstMediaSystem::Create()
{
    // call_once runs gst_init_check a single time, even with concurrent callers; a failed init is
    // remembered, so every later Create returns null.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr) == TRUE; });
    return ready ? std::unique_ptr<GstMediaSystem>(new GstMediaSystem()) : nullptr;
}

GstMediaSystem::GstMediaSystem() : m_available(HasPlaybin()) {}

std::unique_ptr<MediaPlayer> GstMediaSystem::CreatePlayer(MediaPlayerEvents& events)
{
    if (!m_available) {
        return nullptr;
    }
    return GstMediaPlayer::Create(events);
}

}  // namespace platform
