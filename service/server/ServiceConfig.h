#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace obk {

// How one run of the service listens and what it offers. The defaults are those of the command line, but for the
// ports of the chat servers and the head-count list: the command line listens on the client's default ports, the
// service made in a test on any free ones.
struct ServiceConfig {
    // Keys, certificates, store and request log; created when missing.
    std::string dataDir;
    // Must be an IPv4 loopback address: the stand-in never serves beyond this machine.
    std::string host = "127.0.0.1";
    // 0 asks the system for any free port.
    int httpPort = 18080;
    int httpsPort = 18443;
    // The notification chat server's; the descriptor's server lists name the port it is bound to.
    int chatPort = 0;
    // The room servers', one server each; the room list deals the rooms to them in turn and names the ports
    // they are bound to.
    std::vector<int> roomPorts = {0};
    // The head-count list's, plain http beside the chat servers; the descriptor names the port it is bound to.
    int headCountPort = 0;
    // Members a chat room takes at once.
    int roomCapacity = 200;
    // A chat connection that has not logged in by then is closed.
    std::chrono::milliseconds chatLoginLimit {30000};
    // Only the chat servers run, on the store of the data folder, as a process of its own beside the web side.
    bool chatOnly = false;
    // The program version the descriptor offers; a newer one than the client's sends it down the update path.
    std::string offerVersion = "2.056";
    // "YYYYMMDDhhmmss" pins the answered server time; empty answers the local time.
    std::string serverTime;
    // The live channels' loop files (larkfm.mp3, pulsefm.mp3); empty reads them from "streams" beside the
    // executable, where the build puts them.
    std::string streamDir;
    // The peer-to-peer network's feeds of the two channels are served, and the descriptor asks the client to
    // receive the channels through its peer-to-peer client ("useabacast" 1) instead of the keyed streams.
    bool peerStreams = false;
    // When set, the run only adds this listener to the store (the password read from standard input) and ends.
    std::string addListener;
    std::string listenerName;  // UTF-8; the id when empty
};

}  // namespace obk
