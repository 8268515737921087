/*
 * Builds the peer-to-peer client's addresses and wraps the platform client so the player host can
 * start, stop and query it. A source is the origin of a channel's stream address plus a fixed path
 * and query options, and stopping means starting the client on the stop address. The wrapper
 * remembers the source it last started. Stop, State and RelayAddress tell the listener by a
 * message box when no client was created.
 */
#include "program/Tonlet/player/CTAbacastClientX.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/core/Url.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr const char* kClientOptions = "?displayerrors=false&launchplayer=false";

bool IsIdle(int state)
{
    // The client reports two distinct idle states, and either one ends the wait in Stop.
    return state == platform::PeerClient::kIdle || state == platform::PeerClient::kIdleAgain;
}

}  // namespace

// The sources live on the host that serves the channels' streams, the stop address on the visible radio's host.
std::string CTAbacastClientX::SourceFor(const std::string& channel)
{
    const char* path = util::EqualsNoCase(channel, "LarkFM")    ? "/futurestream-larkfm-32"
                       : util::EqualsNoCase(channel, "PulseFM") ? "/futurestream-pulsefm-32"
                                                                : nullptr;
    // A name needs both a fixed path and an entry in the radio table, so any other channel yields
    // an empty source.
    const int radio = g_radioChannels.FindRadioChannel(channel);
    if (path == nullptr || radio < 0) {
        return std::string();
    }
    const auto origin = OriginOfWebUrl(g_radioChannels.At(radio).streamAddress);
    // An empty source also results when the channel's stream address gives no origin.
    return origin ? *origin + path + kClientOptions : std::string();
}

std::string CTAbacastClientX::StopAddress()
{
    const auto origin = OriginOfWebUrl(g_descriptor.Get("viewradiourl"));
    return origin ? *origin + "/stop" + kClientOptions : std::string();
}

bool CTAbacastClientX::Create()
{
    // Repeated calls keep the existing client; a platform without a peer service leaves it null.
    if (!m_client && g_platform->peers != nullptr) {
        m_client = g_platform->peers->CreateClient();
    }
    return m_client != nullptr;
}

void CTAbacastClientX::Destroy()
{
    m_client.reset();
    m_clientSource.clear();
}

int CTAbacastClientX::Start(const std::string& source)
{
    // Cleared first so that a call without a client leaves no source recorded.
    m_clientSource.clear();
    if (!m_client) {
        return -1;
    }
    const int state = m_client->Start(source);
    m_clientSource = source;
    return state;
}

int CTAbacastClientX::Stop()
{
    m_clientSource.clear();
    if (!m_client) {
        ReportMissing();
        return -1;
    }
    // Stopping is a start on the stop address, and the source is cleared before it.
    m_client->Start(StopAddress());
    int state = m_client->State();
    // At most 41 sleeps of 50 ms, about 2.05 seconds in all; an idle first read returns at once
    // without sleeping.
    for (int wait = 0; wait < kStopPolls && !IsIdle(state); ++wait) {
        g_platform->clock->SleepMs(kStopPollMs);
        state = m_client->State();
    }
    return state;
}

int CTAbacastClientX::State()
{
    if (!m_client) {
        ReportMissing();
        return -1;
    }
    return m_client->State();
}

std::string CTAbacastClientX::RelayAddress()
{
    if (!m_client) {
        ReportMissing();
        // Without a client the fixed local address on port 4001 is returned after the message.
        return kFallbackRelayAddress;
    }
    return "http://127.0.0.1:" + std::to_string(m_client->RelayPort());
}

void CTAbacastClientX::ReportMissing()
{
    ShowMessage(texts::kPeerClientMissing, platform::MessageBoxButtons::Ok);
}
