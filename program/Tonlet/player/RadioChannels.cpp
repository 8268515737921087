/*
 * Holds the two fixed radio channels and fills their addresses from the descriptor on Refresh;
 * lookups by name ignore case.
 */
#include "program/Tonlet/player/RadioChannels.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

// Both addresses are empty until Refresh runs.
RadioChannels::RadioChannels() : m_channels{Channel{"LarkFM", {}, {}}, Channel{"PulseFM", {}, {}}} {}

void RadioChannels::Refresh()
{
    // Index 0 takes the ".1" keys and index 1 the ".2" keys.
    m_channels[0].streamAddress = g_descriptor.Get("channel.1");
    m_channels[1].streamAddress = g_descriptor.Get("channel.2");
    m_channels[0].homePage = g_descriptor.Get("channelurl.1");
    m_channels[1].homePage = g_descriptor.Get("channelurl.2");
}

int RadioChannels::FindRadioChannel(const std::string& name) const
{
    // The first match wins; a name matching neither channel gives -1.
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (util::EqualsNoCase(name, m_channels[i].name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
