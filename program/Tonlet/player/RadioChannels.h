#pragma once

#include <array>
#include <string>

// The two live radio channels: their fixed names, the stream address without a key and the home page, both taken
// from the service descriptor.
class RadioChannels {
public:
    struct Channel {
        std::string name;
        std::string streamAddress;
        std::string homePage;
    };

    RadioChannels();
    // Takes the addresses the descriptor gives ("channel.1", "channel.2", "channelurl.1", "channelurl.2").
    void Refresh();
    // 0 or 1, or -1 for another name; names are compared ignoring case.
    int FindRadioChannel(const std::string& name) const;
    const Channel& At(int index) const { return m_channels.at(static_cast<std::size_t>(index)); }

private:
    std::array<Channel, 2> m_channels;
};
