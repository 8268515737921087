#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/live/IcyInterleave.h"
#include "service/server/ServerClock.h"

namespace httplib {
class DataSink;
}

namespace obk {

class Mp3Loop;

// One listener's endless stream of a channel. It joins the channel where it is now, as if the loop had been on
// air since the epoch, so every listener hears the same moment; it sends a few seconds at once for the player's
// buffer and from then on no faster than the audio plays.
class LiveConnection {
public:
    // The programme titles go in between the audio when withTitles is set. The place is held until the
    // connection ends.
    LiveConnection(std::shared_ptr<const Mp3Loop> loop, std::string channel, ServerClock clock, bool withTitles,
                   std::shared_ptr<void> place);

    // Sends what is due, or pauses briefly when nothing is; false once the listener has gone. Every call returns
    // soon, so that the server can end the stream between two calls when it stops.
    bool Pump(httplib::DataSink& sink);

private:
    std::uint64_t Due() const;
    std::string Title() const;

    std::shared_ptr<const Mp3Loop> m_loop;
    std::string m_channel;
    ServerClock m_clock;
    std::optional<IcyInterleave> m_titles;
    std::shared_ptr<void> m_place;
    std::chrono::steady_clock::time_point m_start;
    std::uint64_t m_first;
    std::uint64_t m_sent = 0;
};

}  // namespace obk
