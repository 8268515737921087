/*
 * Paces one listener's stream by counting frames. The join frame comes from wall-clock time since
 * the epoch, and the number of frames due grows with steady-clock time since the connection began
 * plus a head start. Pump sends the frames between those already sent and those due, and passes
 * them through IcyInterleave when titles were asked for.
 */
#include "service/live/LiveConnection.h"

#include <thread>

#include <httplib.h>

#include "service/live/Mp3Loop.h"
#include "service/pages/programme/ProgrammeAirings.h"

namespace obk {

namespace {

using namespace std::chrono_literals;

// Enough for a player to start at once without waiting on the pace.
constexpr std::chrono::microseconds kHeadStart = 6s;
// Short beside the player's buffer, and the longest a stopping server waits on a stream.
constexpr std::chrono::milliseconds kPause = 100ms;

std::chrono::microseconds SinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

}  // namespace

LiveConnection::LiveConnection(std::shared_ptr<const Mp3Loop> loop, std::string channel, ServerClock clock,
                               bool withTitles, std::shared_ptr<void> place)
    : m_loop(std::move(loop)),
      m_channel(std::move(channel)),
      m_clock(std::move(clock)),
      m_place(std::move(place)),
      m_start(std::chrono::steady_clock::now()),
      m_first(m_loop->FramesIn(SinceEpoch()))
{
    if (withTitles) {
        m_titles.emplace();
    }
}

bool LiveConnection::Pump(httplib::DataSink& sink)
{
    const std::uint64_t due = Due();
    // When nothing is due, Pump sleeps for kPause and reports the listener as still there.
    if (due <= m_sent) {
        std::this_thread::sleep_for(kPause);
        return true;
    }
    std::string audio;
    for (; m_sent < due; ++m_sent) {
        // Frame numbers count from the join frame, so listeners who joined at the same moment
        // receive the same frames.
        audio.append(m_loop->Frame(m_first + m_sent));
    }
    if (m_titles) {
        std::string titled;
        m_titles->Add(audio, [this] { return Title(); }, titled);
        audio.swap(titled);
    }
    return sink.write(audio.data(), audio.size());
}

std::uint64_t LiveConnection::Due() const
{
    const auto played = std::chrono::steady_clock::now() - m_start;
    // For example, 2 s after the start, the frames due are those in 8 s of audio: the 6 s head
    // start plus the 2 s played.
    return m_loop->FramesIn(std::chrono::duration_cast<std::chrono::microseconds>(played) + kHeadStart);
}

std::string LiveConnection::Title() const
{
    const std::optional<ProgrammeGrid::Airing> airing = ProgrammeAirings::OnAir(m_channel, m_clock.Now());
    // When no programme is on air, the title is the channel's name.
    return airing ? airing->slot->title : m_channel;
}

}  // namespace obk
