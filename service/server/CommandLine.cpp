/*
 * Turns the argument list into a ServiceConfig. Options are read left to right, and each one
 * except --chat-only takes the next argument as its value. A later repeat overrides an earlier
 * one. The first bad option or value stops parsing, puts a message in error and returns no config.
 */
#include "service/server/CommandLine.h"

#include <charconv>

namespace obk {

namespace {

// Accepts only a whole decimal number from 0 to 65535. "80x" fails on the leftover text and "-1"
// on the range; an empty string or a leading "+" fails because from_chars reads no number. On
// failure, port is left untouched.
bool ParsePort(const std::string& text, int& port)
{
    int value = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

// One port or several joined by commas, each a room server of its own.
bool ParsePorts(const std::string& text, std::vector<int>& ports)
{
    // Splitting at every comma means an empty piece fails: "1,,2", "1," and "" are all rejected,
    // while "5001,5002" gives two ports. ports keeps its old list unless every piece parses.
    std::vector<int> parsed;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        int port = 0;
        // When no comma is left, comma - from is huge and substr clamps it to the rest of the
        // text.
        if (!ParsePort(text.substr(from, comma - from), port)) {
            return false;
        }
        parsed.push_back(port);
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    ports = std::move(parsed);
    return true;
}

bool ParseCount(const std::string& text, int& count)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 1) {
        return false;
    }
    count = value;
    return true;
}

}  // namespace

std::optional<ServiceConfig> CommandLine::Parse(const std::vector<std::string>& arguments, std::string& error)
{
    ServiceConfig config;
    config.chatPort = kDefaultChatPort;
    config.roomPorts = {kDefaultRoomPort};
    config.headCountPort = kDefaultHeadCountPort;
    // Only --data is required. The chat, room and head-count ports start at their defaults here,
    // and --room-port replaces the whole default list.
    bool haveData = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--chat-only") {
            config.chatOnly = true;
            continue;
        }
        // The value is taken even when it starts with "--", so "--host --data" sets the host to
        // "--data". An option with nothing after it is reported as needing a value; anything else
        // is reported as an unexpected argument.
        if (i + 1 >= arguments.size()) {
            error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unexpected argument " + option;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        bool valid = true;
        if (option == "--data") {
            config.dataDir = value;
            // An empty directory counts as missing, even when it repeats an earlier valid --data.
            haveData = !value.empty();
            valid = haveData;
        } else if (option == "--host") {
            config.host = value;
        } else if (option == "--http-port") {
            valid = ParsePort(value, config.httpPort);
        } else if (option == "--https-port") {
            valid = ParsePort(value, config.httpsPort);
        } else if (option == "--chat-port") {
            valid = ParsePort(value, config.chatPort);
        } else if (option == "--room-port") {
            valid = ParsePorts(value, config.roomPorts);
        } else if (option == "--headcount-port") {
            valid = ParsePort(value, config.headCountPort);
        } else if (option == "--room-capacity") {
            valid = ParseCount(value, config.roomCapacity);
        } else if (option == "--offer-version") {
            config.offerVersion = value;
        } else if (option == "--server-time") {
            config.serverTime = value;
        } else if (option == "--add-listener") {
            config.addListener = value;
            valid = !value.empty();
        } else if (option == "--name") {
            config.listenerName = value;
        } else if (option == "--peer-streams") {
            config.peerStreams = value == "on";
            valid = value == "on" || value == "off";
        } else {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (!valid) {
            error = "invalid value \"" + value + "\" for " + option;
            return std::nullopt;
        }
    }
    if (!haveData) {
        error = "--data is required";
        return std::nullopt;
    }
    return config;
}

const char* CommandLine::Usage()
{
    return "usage: obk-service --data DIR [--host 127.0.0.1] [--http-port N] [--https-port N] [--chat-port N]\n"
           "                   [--room-port N[,N...]] [--headcount-port N] [--room-capacity N]\n"
           "                   [--offer-version V] [--server-time YYYYMMDDhhmmss] [--peer-streams on|off]\n"
           "       obk-service --chat-only --data DIR [--host 127.0.0.1] [--chat-port N] [--room-port N[,N...]]\n"
           "                   [--headcount-port N] [--room-capacity N]   (the chat servers alone)\n"
           "       obk-service --data DIR --add-listener ID [--name NAME]   (the password on standard input)\n"
           "A port of 0 listens on any free port. Each room port is a room server of its own; the rooms are dealt\n"
           "to them in turn.\n";
}

}  // namespace obk
