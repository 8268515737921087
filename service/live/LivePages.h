#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/server/ServerClock.h"
#include "service/store/RecordedEvents.h"
#include "service/store/SessionKeys.h"

namespace obk {

class ListenerPlaces;
class Mp3Loop;
class RouteTable;
class StreamKeys;

// The two live channels and the one-time keys that open them.
//   GET /tonlet/mmskey?fname=Lark_A_NoP2P& (or Pulse_A_NoP2P), with the member's session query, answers one line
//   <?xml version="1.0"?><mmskey><![CDATA[Key=<key>]]></mmskey>; the declaration comes first because the client
//   does not take the element at the very start of a line.
//   GET /live/larkfm?Key=<key> (or /live/pulsefm) answers endless audio/mpeg paced in real time, with the
//   programme on air as the stream title when the player sends "Icy-MetaData: 1". A stream start is recorded on
//   "/obk/recorded/streams".
//   With the peer feeds on, GET /futurestream-larkfm-32 (or /futurestream-pulsefm-32) answers the same stream
//   without a key, as the peer-to-peer network's source; its starts are recorded with "userid=peer".
// Requests without a current session or key are refused with 403; a channel whose loop file is missing, or a
// stream beyond kMostListeners, answers 503.
class LivePages {
public:
    static constexpr const char* kKeyPath = "/tonlet/mmskey";
    // At most this many streams play at once on the two servers together.
    static constexpr int kMostListeners = 4;

    // The loops are read once, from loopFolder or, when it is empty, from "streams" beside the executable.
    LivePages(Store& store, const SessionKeys& keys, ServerClock clock, const std::string& loopFolder,
              bool peerFeeds);

    void AddRoutes(RouteTable& routes) const;

private:
    SessionKeys m_keys;
    ServerClock m_clock;
    RecordedEvents m_starts;
    std::shared_ptr<StreamKeys> m_streamKeys;
    std::shared_ptr<ListenerPlaces> m_places;
    // By the channel's place in the channel table; null where the loop could not be read.
    std::vector<std::shared_ptr<const Mp3Loop>> m_loops;
    bool m_peerFeeds;
};

}  // namespace obk
