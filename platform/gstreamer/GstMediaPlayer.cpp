#include "platform/gstreamer/GstMediaPlayer.h"

#include <gst/audio/streamvolume.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Lib/util/Cp949.h"

namespace platform {
namespace {

// playbin's "flags" bits (GstPlayFlags, which no public header declares).
constexpr guint kPlayFlagVideo = 1u << 0;
constexpr guint kPlayFlagText = 1u << 2;
constexpr guint kPlayFlagVis = 1u << 3;

constexpr int kDefaultBufferingMs = 5000;
constexpr int kMaxBufferingMs = 60000;

GstElementRef MakeElement(const char* factory)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    return GstElementRef(element != nullptr ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}

bool CanOpen(GstElement& sink)
{
    const bool opened = gst_element_set_state(&sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(&sink, GST_STATE_NULL);
    return opened;
}

// Build machines and sessions without sound have no PulseAudio server; the automatic choice still plays
// there, into whatever output it finds or into nothing, so the player keeps its states and events.
GstElementRef MakeAudioSink()
{
    GstElementRef pulse = MakeElement("pulsesink");
    if (pulse && CanOpen(*pulse)) {
        return pulse;
    }
    g_message("no PulseAudio server answers; the player uses autoaudiosink");
    return MakeElement("autoaudiosink");
}

// An absolute path is a file; anything else must be an address with a scheme already.
std::string ToUri(const std::string& cp949Address)
{
    const std::optional<std::string> address = util::Cp949::ToUtf8(cp949Address);
    if (!address || address->empty()) {
        return {};
    }
    if (address->front() == '/') {
        const GCharRef uri(gst_filename_to_uri(address->c_str(), nullptr));
        return uri ? std::string(uri.get()) : std::string();
    }
    return gst_uri_is_valid(address->c_str()) ? *address : std::string();
}

std::string ErrorText(GstMessage* message)
{
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    const GErrorRef error(raw);
    return error && error->message != nullptr ? std::string(error->message) : std::string("playback failed");
}

}  // namespace

std::unique_ptr<GstMediaPlayer> GstMediaPlayer::Create(MediaPlayerEvents& events)
{
    GstElementRef playbin = MakeElement("playbin");
    if (!playbin) {
        return nullptr;
    }
    const GstElementRef sink = MakeAudioSink();
    if (sink) {
        g_object_set(playbin.get(), "audio-sink", sink.get(), nullptr);
    }
    return std::make_unique<GstMediaPlayer>(events, std::move(playbin));
}

GstMediaPlayer::GstMediaPlayer(MediaPlayerEvents& events, GstElementRef playbin)
    : m_events(events), m_playbin(std::move(playbin)), m_bus(gst_element_get_bus(m_playbin.get()))
{
    guint flags = 0;
    g_object_get(m_playbin.get(), "flags", &flags, nullptr);
    g_object_set(m_playbin.get(), "flags", flags & ~(kPlayFlagVideo | kPlayFlagText | kPlayFlagVis), nullptr);
    SetBufferingTimeMs(kDefaultBufferingMs);
    gst_bus_add_watch(m_bus.get(), &GstMediaPlayer::OnBusMessage, this);
}

GstMediaPlayer::~GstMediaPlayer()
{
    gst_bus_remove_watch(m_bus.get());
    gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
}

bool GstMediaPlayer::SetUrl(const std::string& address)
{
    ++m_commands;
    m_url = address;
    Halt();
    const bool playable = !ToUri(address).empty();
    ChangeState(PlayState::Ready);
    return playable;
}

bool GstMediaPlayer::Play()
{
    ++m_commands;
    if (m_target == GST_STATE_PLAYING) {
        return true;
    }
    if (m_target == GST_STATE_NULL && !LoadUri()) {
        return false;
    }
    m_target = GST_STATE_PLAYING;
    // A buffer still filling when the player was paused goes on filling before it plays.
    const GstState goal = m_buffering ? GST_STATE_PAUSED : GST_STATE_PLAYING;
    if (gst_element_set_state(m_playbin.get(), goal) == GST_STATE_CHANGE_FAILURE) {
        FailAtOnce();
        return false;
    }
    ChangeState(PlayState::Transitioning);
    return true;
}

void GstMediaPlayer::Stop()
{
    ++m_commands;
    Halt();
    ChangeState(PlayState::Stopped);
}

void GstMediaPlayer::Pause()
{
    ++m_commands;
    if (m_target != GST_STATE_PLAYING) {
        return;
    }
    m_target = GST_STATE_PAUSED;
    if (gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        FailAtOnce();
        return;
    }
    ChangeState(PlayState::Paused);
}

// The original player's 0 to 100 is a loudness scale, not an amplitude factor; the cubic scale is the usual
// mapping of such a slider.
void GstMediaPlayer::SetVolume(int volume)
{
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(m_playbin.get()), GST_STREAM_VOLUME_FORMAT_CUBIC,
                                 std::clamp(volume, 0, 100) / 100.0);
}

int GstMediaPlayer::Volume() const
{
    const double cubic =
        gst_stream_volume_get_volume(GST_STREAM_VOLUME(m_playbin.get()), GST_STREAM_VOLUME_FORMAT_CUBIC);
    return std::clamp(static_cast<int>(std::lround(cubic * 100.0)), 0, 100);
}

void GstMediaPlayer::SetMute(bool muted)
{
    g_object_set(m_playbin.get(), "mute", muted ? TRUE : FALSE, nullptr);
}

bool GstMediaPlayer::IsMuted() const
{
    gboolean muted = FALSE;
    g_object_get(m_playbin.get(), "mute", &muted, nullptr);
    return muted == TRUE;
}

void GstMediaPlayer::SetBufferingTimeMs(int ms)
{
    const gint64 duration = static_cast<gint64>(std::clamp(ms, 0, kMaxBufferingMs)) * GST_MSECOND;
    g_object_set(m_playbin.get(), "buffer-duration", duration, nullptr);
}

int GstMediaPlayer::BufferingTimeMs() const
{
    gint64 duration = 0;
    g_object_get(m_playbin.get(), "buffer-duration", &duration, nullptr);
    return static_cast<int>(duration / GST_MSECOND);
}

gboolean GstMediaPlayer::OnBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    static_cast<GstMediaPlayer*>(self)->OnMessage(message);
    return G_SOURCE_CONTINUE;
}

void GstMediaPlayer::OnMessage(GstMessage* message)
{
    // What a stream reports after it was stopped belongs to no stream the caller knows.
    if (m_target == GST_STATE_NULL) {
        return;
    }
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        Fail(ErrorText(message));
        break;
    case GST_MESSAGE_EOS:
        OnEndOfStream();
        break;
    case GST_MESSAGE_BUFFERING:
        OnBuffering(message);
        break;
    case GST_MESSAGE_STATE_CHANGED:
        OnStateChanged(message);
        break;
    case GST_MESSAGE_TAG:
        OnTag(message);
        break;
    default:
        break;
    }
}

// A network stream pauses while its buffer fills and plays on once it is full; a pause the caller asked for
// stays a pause.
void GstMediaPlayer::OnBuffering(GstMessage* message)
{
    gint percent = 100;
    gst_message_parse_buffering(message, &percent);
    const bool filling = percent < 100;
    if (filling != m_buffering) {
        m_buffering = filling;
        if (m_target == GST_STATE_PLAYING) {
            gst_element_set_state(m_playbin.get(), filling ? GST_STATE_PAUSED : GST_STATE_PLAYING);
        }
    }
    const unsigned commands = m_commands;
    m_events.OnBuffering(percent);
    if (commands != m_commands || m_target != GST_STATE_PLAYING) {
        return;
    }
    if (filling) {
        ChangeState(PlayState::Buffering);
    } else if (IsPipelinePlaying()) {
        ChangeState(PlayState::Playing);
    }
}

void GstMediaPlayer::OnStateChanged(GstMessage* message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_playbin.get())) {
        return;
    }
    GstState reached = GST_STATE_VOID_PENDING;
    gst_message_parse_state_changed(message, nullptr, &reached, nullptr);
    if (reached == GST_STATE_PLAYING && m_target == GST_STATE_PLAYING && !m_buffering) {
        ChangeState(PlayState::Playing);
    }
}

// Several elements pass the same tags on; a title is reported once until it changes.
void GstMediaPlayer::OnTag(GstMessage* message)
{
    GstTagList* rawTags = nullptr;
    gst_message_parse_tag(message, &rawTags);
    const GstTagListRef tags(rawTags);
    gchar* rawTitle = nullptr;
    if (!tags || !gst_tag_list_get_string(tags.get(), GST_TAG_TITLE, &rawTitle)) {
        return;
    }
    const GCharRef title(rawTitle);
    if (m_utf8Title == title.get()) {
        return;
    }
    m_utf8Title = title.get();
    m_events.OnTitle(util::Cp949::FromUtf8Lossy(m_utf8Title));
}

void GstMediaPlayer::OnEndOfStream()
{
    Halt();
    const unsigned commands = m_commands;
    ChangeState(PlayState::MediaEnded);
    if (commands == m_commands) {
        ChangeState(PlayState::Stopped);
    }
}

bool GstMediaPlayer::LoadUri()
{
    const std::string uri = ToUri(m_url);
    if (uri.empty()) {
        Fail("the address cannot be played: " + util::Cp949::ToUtf8Lossy(m_url));
        return false;
    }
    g_object_set(m_playbin.get(), "uri", uri.c_str(), nullptr);
    return true;
}

bool GstMediaPlayer::IsPipelinePlaying() const
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin.get(), &current, &pending, 0);
    return current == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING;
}

// Whatever the bus still holds was said by the stream just stopped; it must not reach the next one.
void GstMediaPlayer::Halt()
{
    gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
    gst_bus_set_flushing(m_bus.get(), TRUE);
    gst_bus_set_flushing(m_bus.get(), FALSE);
    m_target = GST_STATE_NULL;
    m_buffering = false;
    m_utf8Title.clear();
}

// A state change that fails at once leaves its reason on the bus.
void GstMediaPlayer::FailAtOnce()
{
    const GstMessageRef error(gst_bus_pop_filtered(m_bus.get(), GST_MESSAGE_ERROR));
    Fail(error ? ErrorText(error.get()) : std::string("the player could not start"));
}

void GstMediaPlayer::Fail(const std::string& utf8Description)
{
    Halt();
    const unsigned commands = m_commands;
    m_events.OnError(util::Cp949::FromUtf8Lossy(utf8Description));
    if (commands == m_commands) {
        ChangeState(PlayState::Stopped);
    }
}

void GstMediaPlayer::ChangeState(PlayState state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    m_events.OnPlayState(state);
}

}  // namespace platform
