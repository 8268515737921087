#pragma once

#include <optional>
#include <string>

#include "platform/Platform.h"

// The one-time key a live stream is played with: asked of the service for each play.
class StreamKey {
public:
    // The key of one answer line, or nothing; the key element counts only when something precedes it on the line.
    static std::optional<std::string> ParseStreamKeyLine(const std::string& line);
    // The address a stream is played from: the channel's address with the key as its parameter.
    static std::string StreamAddress(const std::string& channelAddress, const std::string& key);

    // Empties the key, then asks the service for one for "LarkFM" or "PulseFM" (exactly those names); the answer
    // is empty when none came.
    std::string RequestStreamKey(platform::HttpSession* session, const std::string& channel);
};
