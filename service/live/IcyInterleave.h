#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace obk {

// Stream titles inside the audio, the way internet radio players read them when they ask with "Icy-MetaData: 1":
// after every kInterval bytes of audio, one length byte in 16-byte units and that many bytes of
// "StreamTitle='<title>';" padded with zeros. A block repeats the title only when it has changed, so that a player
// does not take every block for a new programme; the others are a single zero byte.
class IcyInterleave {
public:
    // Told to the player in the "icy-metaint" header.
    static constexpr std::size_t kInterval = 8192;

    // Appends the audio to out with a block at every interval it crosses; the title is asked for each block.
    void Add(std::string_view audio, const std::function<std::string()>& title, std::string& out);

    // One block; a title too long for it is cut at a character boundary.
    static std::string Block(std::string_view title);

private:
    std::size_t m_untilBlock = kInterval;
    bool m_titled = false;
    std::string m_lastTitle;
};

}  // namespace obk
