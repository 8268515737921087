/*
 * Serves the live radio routes. A logged-in member asks the key route for a one-time key to a
 * channel, then opens the channel's route with that key. Every channel shares one StreamKeys, so
 * keys are issued and spent in one place, and one ListenerPlaces, so the listener limit covers all
 * channels together. A let-in listener gets an endless LiveConnection stream, or a 503 when the
 * channel has no loop or no place is free. Each start is recorded in the "streams" events.
 */
#include "service/live/LivePages.h"

#include <filesystem>
#include <iostream>

#include <httplib.h>

#include "service/live/ListenerPlaces.h"
#include "service/live/LiveConnection.h"
#include "service/live/Mp3Loop.h"
#include "service/live/StreamKeys.h"
#include "service/server/AnswerText.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

struct Channel {
    const char* keyName;   // "fname" of the key request
    const char* path;      // the descriptor's "channel.1" and "channel.2"
    const char* peerPath;  // the peer-to-peer network's feed
    const char* name;      // as the broadcast plan names it
    const char* file;      // the loop made by the build
};

// AddRoutes pairs this table with the loaded loops by index, so both must stay in the same order.
constexpr Channel kChannels[] = {
    {"Lark_A_NoP2P", "/live/larkfm", "/futurestream-larkfm-32", "LarkFM", "larkfm.mp3"},
    {"Pulse_A_NoP2P", "/live/pulsefm", "/futurestream-pulsefm-32", "PulseFM", "pulsefm.mp3"},
};

std::filesystem::path LoopFolder(const std::string& configured)
{
    // A configured folder wins. Otherwise it is "streams" beside the executable, found through
    // /proc/self/exe, or "streams" relative to the working directory when that link cannot be
    // read.
    if (!configured.empty()) {
        return configured;
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("streams") : executable.parent_path() / "streams";
}

// In the order of the channel table. A channel without its loop stays silent rather than keeping the service
// from starting: the pages work without audio.
std::vector<std::shared_ptr<const Mp3Loop>> LoadLoops(const std::filesystem::path& folder)
{
    std::vector<std::shared_ptr<const Mp3Loop>> loops;
    std::string silent;
    for (const Channel& channel : kChannels) {
        std::string error;
        loops.push_back(Mp3Loop::Load((folder / channel.file).string(), error));
        // A null loop marks a silent channel. Its error joins the others on one line, separated by
        // semicolons.
        if (!loops.back()) {
            silent += std::string(silent.empty() ? "" : "; ") + error;
        }
    }
    if (!silent.empty()) {
        std::cerr << "obk-service: " << silent << "; such a channel answers 503\n";
    }
    return loops;
}

const Channel* ChannelForKeyName(const std::string& keyName)
{
    for (const Channel& channel : kChannels) {
        if (keyName == channel.keyName) {
            return &channel;
        }
    }
    return nullptr;
}

void SendKey(const std::string& key, httplib::Response& response)
{
    // The key is placed inside a CDATA section of an mmskey element.
    AnswerText().Line("<?xml version=\"1.0\"?><mmskey><![CDATA[Key=" + key + "]]></mmskey>").Send(response);
}

void SendUnavailable(const char* why, httplib::Response& response)
{
    response.status = 503;
    AnswerText().Line(why).Send(response);
}

void ServeKey(const SessionKeys& keys, StreamKeys& streamKeys, const httplib::Request& request,
              httplib::Response& response)
{
    const std::optional<std::string> userId = keys.MemberOf(request);
    if (!userId) {
        SessionKeys::Refuse(response);
        return;
    }
    const Channel* channel = ChannelForKeyName(request.get_param_value("fname"));
    if (channel == nullptr) {
        AnswerText::SendNotFound(response);
        return;
    }
    // The key is issued to this member for this channel's name.
    const std::optional<std::string> key = streamKeys.Issue(channel->name, *userId);
    if (!key) {
        SendUnavailable("no key", response);
        return;
    }
    SendKey(*key, response);
}

// What a channel's route holds for all its requests.
struct ChannelRoute {
    Channel channel;
    std::shared_ptr<const Mp3Loop> loop;
    ServerClock clock;
    RecordedEvents starts;
    std::shared_ptr<StreamKeys> streamKeys;
    std::shared_ptr<ListenerPlaces> places;
};

// The member the request's one key opens this channel for; a key presented is spent either way.
std::optional<std::string> KeyOwner(const ChannelRoute& route, const httplib::Request& request)
{
    // No key and several keys are refused alike, so one request cannot try more than one key.
    if (request.get_param_value_count("Key") != 1) {
        return std::nullopt;
    }
    return route.streamKeys->Take(request.get_param_value("Key"), route.channel.name);
}

void StartStream(const ChannelRoute& route, std::shared_ptr<void> place, const httplib::Request& request,
                 httplib::Response& response)
{
    // Titles are added only for players that send exactly "1"; icy-metaint tells them the interval
    // between blocks.
    const bool withTitles = request.get_header_value("Icy-MetaData") == "1";
    if (withTitles) {
        response.set_header("icy-metaint", std::to_string(IcyInterleave::kInterval));
    }
    response.set_header("icy-name", std::string("OBK ") + route.channel.name);
    response.set_header("Cache-Control", "no-cache");
    // The content provider holds the connection, and with it the listener place, for as long as
    // the stream runs.
    auto connection =
        std::make_shared<LiveConnection>(route.loop, route.channel.name, route.clock, withTitles, std::move(place));
    response.set_content_provider(
        "audio/mpeg", [connection](std::size_t, httplib::DataSink& sink) { return connection->Pump(sink); });
}

// Plays the channel to a listener already let in (a key's owner, or the peer network).
void PlayTo(const ChannelRoute& route, const std::string& listener, const httplib::Request& request,
            httplib::Response& response)
{
    // This is checked before a place is taken, so a silent channel takes no place.
    if (!route.loop) {
        SendUnavailable("no audio", response);
        return;
    }
    std::shared_ptr<void> place = ListenerPlaces::Take(route.places);
    if (!place) {
        SendUnavailable("too many listeners", response);
        return;
    }
    // The start is recorded only once a place is held; the peer feeds record "peer" as the user.
    route.starts.Record({{"channel", route.channel.name}, {"userid", listener}});
    StartStream(route, std::move(place), request, response);
}

void ServeChannel(const ChannelRoute& route, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<std::string> userId = KeyOwner(route, request);
    if (!userId) {
        // A missing, doubled or refused key gets the same answer as a request without a session.
        SessionKeys::Refuse(response);
        return;
    }
    PlayTo(route, *userId, request, response);
}

}  // namespace

LivePages::LivePages(Store& store, const SessionKeys& keys, ServerClock clock, const std::string& loopFolder,
                     bool peerFeeds)
    : m_keys(keys),
      m_clock(std::move(clock)),
      m_starts(store, "streams"),
      m_streamKeys(std::make_shared<StreamKeys>()),
      m_places(std::make_shared<ListenerPlaces>(kMostListeners)),
      m_loops(LoadLoops(LoopFolder(loopFolder))),
      m_peerFeeds(peerFeeds)
{
}

void LivePages::AddRoutes(RouteTable& routes) const
{
    routes.Get(kKeyPath, [keys = m_keys, streamKeys = m_streamKeys](const httplib::Request& request,
                                                                    httplib::Response& response) {
        ServeKey(keys, *streamKeys, request, response);
    });
    for (std::size_t i = 0; i < m_loops.size(); ++i) {
        // Each route holds its own copy of the channel entry and of the clock, plus shared
        // pointers to the common keys and places.
        const ChannelRoute route {kChannels[i], m_loops[i], m_clock, m_starts, m_streamKeys, m_places};
        routes.Get(kChannels[i].path, [route](const httplib::Request& request, httplib::Response& response) {
            ServeChannel(route, request, response);
        });
        // The peer feeds need no key and no session, and they exist only when peerFeeds is set.
        if (m_peerFeeds) {
            routes.Get(kChannels[i].peerPath, [route](const httplib::Request& request, httplib::Response& response) {
                PlayTo(route, "peer", request, response);
            });
        }
    }
    m_starts.AddRoute(routes);
}

}  // namespace obk
