/*
 * Turns a channel choice into playback. SelectChannel finds the channel in the broadcast plan and
 * records it as the current one in the globals and the settings. It then takes the programme on
 * air, updates the buttons, plays the channel, shows the title page and starts the main window's
 * follow-up timers. PlayChannel uses the peer client when one exists; otherwise PlayDirect
 * requests a stream key, sets the keyed address and the buffering cap on the player and plays it.
 * The logs carry the listener's id, the programme and a channel code, with the session query
 * appended.
 */
#include "program/Tonlet/player/ChannelPlayer.h"

#include <algorithm>

#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/MainWindow.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/player/CPlayerHost.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"
#include "program/Tonlet/settings/CUserSettings.h"

namespace {

// A log names the listener, so it carries the session, and only to the service's own address.
void SendLog(const std::string& address)
{
    std::string withSession = address;
    // A failed session append drops the log; nothing is sent.
    if (address.empty() || !AppendSessionQuery(withSession, address)) {
        return;
    }
    std::string answer;
    // The answer is not read.
    HttpFetch(g_session, withSession.c_str(), answer, nullptr, true, nullptr);
}

}  // namespace

void ChannelPlayer::SelectChannel(MainWindow& main, const std::string& name, bool automatic)
{
    // Stopping the pending selection timer first keeps a queued selection from running after this
    // one.
    main.StopTimer(MainWindow::kTimerSelectChannel);
    // Without a plan, nothing changes, not even the current channel.
    if (!g_broadcastPlan.HasPlan()) {
        return;
    }
    const std::string wanted = name.empty() ? std::string("LarkFM") : name;
    const std::optional<BroadcastPlan::Channel> channel = g_broadcastPlan.FindChannel(wanted);
    if (!channel) {
        return;
    }
    // The previous channel is kept so that PlayChannel can fall back to it when a name is not in
    // the radio table.
    g_previousChannel = g_currentChannel;
    // The radio table's spelling, so that the key request and the buttons, which compare exactly, know it.
    const int radio = g_radioChannels.FindRadioChannel(channel->name);
    g_currentChannel = radio >= 0 ? g_radioChannels.At(radio).name : channel->name;
    g_settings.m_channel = g_currentChannel;
    // With no programme on air, the channel still plays but no programme or title is set.
    const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now());
    if (programme) {
        SetCurrentProgram(main, *programme);
    }
    main.UpdateChannelButtons(g_currentChannel, g_viewerMode);
    // A listener's choice always restarts; an automatic one restarts only when m_autoPlay is 1, so
    // AutoPlay 0 gives restart false.
    PlayChannel(main, g_currentChannel, !automatic || g_settings.m_autoPlay == 1);
    if (programme) {
        ShowProgramTitle(main, *programme);
    }
    // The channel log follows after 10000 ms and the notice check after 200 ms.
    main.StartTimer(MainWindow::kTimerChannelLog, 10000);
    main.ReloadChannelPages();
    main.StartTimer(MainWindow::kTimerNoticeDue, 200);
}

bool ChannelPlayer::PlayChannel(MainWindow& main, const std::string& name, bool restart)
{
    // The buffering display is removed on every attempt, including failing ones.
    main.RemoveBufferingDisplay();
    int radio = g_radioChannels.FindRadioChannel(name);
    if (radio < 0) {
        radio = g_radioChannels.FindRadioChannel(g_previousChannel);
    }
    if (radio < 0 || g_playerHost == nullptr || !g_playerHost->HasPlayer()) {
        return false;
    }
    if (restart) {
        // Only a restart creates the peer client.
        g_playerHost->EnsureClient();
    }
    const RadioChannels::Channel& channel = g_radioChannels.At(radio);
    if (g_playerHost->ClientExists()) {
        // When the client takes no source, the direct stream is keyed and played instead.
        if (!g_playerHost->ConnectChannel(channel.name) && !PlayDirect(channel, true)) {
            return false;
        }
    } else if (g_descriptor.Get("useabacast") != "1" || restart) {
        // With the peer-to-peer path chosen but no client on this desktop, a wanted play takes the direct stream;
        // nothing is asked of the service when nothing is to be started.
        if (!PlayDirect(channel, restart) || !restart) {
            // This is also reached after a successful PlayDirect when restart is false. The keyed
            // address is then set, but no play began, so the mute and counters below are skipped.
            return false;
        }
    } else {
        // The peer path was chosen, no client exists and no restart was asked for, so nothing
        // plays.
        return false;
    }
    // Mute, the listening count and the started flag follow only a successful play.
    g_playerHost->SetMute(main.IsMuted());
    main.StartListeningCount();
    main.SetPlayStarted(true);
    return true;
}

bool ChannelPlayer::PlayDirect(const RadioChannels::Channel& channel, bool start)
{
    const std::string key = m_keys.RequestStreamKey(g_session, channel.name);
    if (key.empty()) {
        ShowMessage(texts::kStreamKeyFailed, platform::MessageBoxButtons::Ok);
        return false;
    }
    g_playerHost->SetUrl(StreamKey::StreamAddress(channel.streamAddress, key));
    // The buffering time is capped at 8000 ms: 12000 becomes 8000 and 5000 stays.
    g_playerHost->SetBufferingTimeMs(std::min(g_playerHost->BufferingTimeMs(), kMaxBufferingMs));
    // With start false, setting the address counts as success.
    return !start || g_playerHost->Play();
}

void ChannelPlayer::StopPlaying(MainWindow& main, bool resetClient)
{
    main.StopListeningCount();
    if (g_playerHost != nullptr) {
        g_playerHost->StopClient(resetClient);
    }
    main.SetPlayStarted(false);
}

void ChannelPlayer::SetCurrentProgram(MainWindow& main, const BroadcastPlan::Program& programme)
{
    m_programId = programme.Id();
    m_programTitle = programme.Title();
    const std::optional<std::time_t> end = programme.End();
    if (!end) {
        return;
    }
    // A programme that has ended already is followed up at once rather than never.
    const std::int64_t seconds = std::max<std::int64_t>(1, *end - g_serverClock.Now());
    // The follow-up comes after the remaining seconds plus a random part from the platform's
    // generator. For example, an end 120 s away waits 120 plus that part.
    main.StartWait(MainWindow::kTimerProgrammeEnd, seconds + g_platform->random->Next(10));
}

void ChannelPlayer::ShowProgramTitle(MainWindow& main, const BroadcastPlan::Program& programme)
{
    m_visibleRadioOn = programme.VisibleRadio();
    const std::string& titlePage = g_descriptor.Get("titleurl");
    // An empty "titleurl" leaves the address empty and shows no page. The random "rvalue" changes
    // on every call.
    m_titleAddress = titlePage.empty() ? std::string()
                                       : titlePage + "?ProgId=" + FormEncode(programme.Id()) + "&chnid=" +
                                             FormEncode(g_currentChannel) +
                                             "&rvalue=" + std::to_string(g_platform->random->Next(1000));
    if (!m_titleAddress.empty()) {
        main.ShowTitlePage(m_titleAddress);
    }
}

void ChannelPlayer::TakeProgrammeOnAir(MainWindow& main)
{
    // With nothing on air, the current programme and its timer stay as they were.
    if (const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now())) {
        SetCurrentProgram(main, *programme);
    }
}

std::string ChannelPlayer::ChannelCode(const char* lark, const char* pulse, const char* other) const
{
    // The compare is exact, unlike FindRadioChannel, so a differently cased name gets the other
    // code.
    return g_currentChannel == "LarkFM" ? lark : g_currentChannel == "PulseFM" ? pulse : other;
}

void ChannelPlayer::SendChannelClickLog()
{
    const std::string& address = g_descriptor.Get("logchannelurl");
    if (address.empty()) {
        return;
    }
    // The trailing "&" stays in front of the appended session query.
    SendLog(address + "?user_id=" + FormEncode(g_userId) + "&content_id=" + ChannelCode("R5", "R6", "RX") + "&");
}

void ChannelPlayer::SendListeningLog(const std::string& address)
{
    if (address.empty()) {
        return;
    }
    // The programme id may be empty when no programme was set.
    SendLog(address + "?userid=" + FormEncode(g_userId) + "&progid=" + FormEncode(m_programId) +
            "&chnid=" + ChannelCode("L", "P", "X") + "&");
}
