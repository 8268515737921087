/*
 * Carries out channel choice and playback for the radio. SelectChannel finds the channel in the
 * broadcast plan, takes the radio table's spelling of its name, stores it in the settings, takes
 * the programme on air and hands over to PlayChannel. PlayChannel either goes through the player
 * host's client or plays the channel's direct stream with a freshly requested key.
 * SetCurrentProgram arms a wait for the programme's end, and ShowProgramTitle builds the title
 * page address. The two log senders build query addresses that SendLog sends with the session.
 */
#include "program/Tonlet/ChannelPlayer.h"

#include <algorithm>

#include "program/Tonlet/CPlayerHost.h"
#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/CTonletDlg.h"
#include "program/Tonlet/FormEncode.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/HttpFetch.h"
#include "program/Tonlet/RadioChannels.h"
#include "program/Tonlet/ServerClock.h"
#include "program/Tonlet/SessionQuery.h"
#include "program/Tonlet/ShowMessage.h"
#include "program/Tonlet/Texts.h"

namespace {

// A log names the listener, so it carries the session, and only to the service's own address.
void SendLog(const std::string& address)
{
    std::string withSession = address;
    // The session goes onto a copy. When that fails, nothing is sent, so no log leaves without it.
    if (address.empty() || !AppendSessionQuery(withSession, address)) {
        return;
    }
    std::string answer;
    // The answer is fetched and not looked at.
    HttpFetch(CTonletApp::SharedSession(), withSession.c_str(), answer, nullptr, true, nullptr);
}

}  // namespace

void ChannelPlayer::SelectChannel(CTonletDlg& main, const std::string& name, bool automatic)
{
    // A pending selection timer is stopped first, so that no scheduled selection follows this one.
    main.StopTimer(CTonletDlg::kTimerSelectChannel);
    if (!g_broadcastPlan.HasPlan()) {
        return;
    }
    // An empty name selects LarkFM.
    const std::string wanted = name.empty() ? std::string("LarkFM") : name;
    const std::optional<BroadcastPlan::Channel> channel = g_broadcastPlan.FindChannel(wanted);
    if (!channel) {
        return;
    }
    // The channel before the switch is kept; PlayChannel falls back to it when the new name is not
    // a radio channel.
    m_previousChannel = g_currentChannel;
    // The radio table's spelling, so that the key request and the buttons, which compare exactly, know it.
    const int radio = g_radioChannels.FindRadioChannel(channel->name);
    g_currentChannel = radio >= 0 ? g_radioChannels.At(radio).name : channel->name;
    g_settings.m_channel = g_currentChannel;
    const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now());
    // Without a programme on air, the earlier programme id and title stay.
    if (programme) {
        SetCurrentProgram(main, *programme);
    }
    main.UpdateChannelButtons(g_currentChannel, g_viewerMode);
    // Example: at start, with automatic true and AutoPlay 0, restart is false. A listener's click
    // (automatic false) always passes true.
    PlayChannel(main, g_currentChannel, !automatic || g_settings.m_autoPlay == 1);
    if (programme) {
        ShowProgramTitle(*programme);
    }
    // The channel log is due 10 s later, and the notice check 200 ms later.
    main.StartTimer(CTonletDlg::kTimerChannelLog, 10000);
    main.StartTimer(CTonletDlg::kTimerNoticeDue, 200);
}

bool ChannelPlayer::PlayChannel(CTonletDlg& main, const std::string& name, bool restart)
{
    // The buffering display is removed first, even when nothing ends up playing.
    main.RemoveBufferingDisplay();
    int radio = g_radioChannels.FindRadioChannel(name);
    if (radio < 0) {
        radio = g_radioChannels.FindRadioChannel(m_previousChannel);
    }
    // Without a radio channel for either name, or without a player, nothing plays and the
    // play-started mark is left as it was.
    if (radio < 0 || g_playerHost == nullptr || !g_playerHost->HasPlayer()) {
        return false;
    }
    if (restart) {
        g_playerHost->EnsureClient();
    }
    const RadioChannels::Channel& channel = g_radioChannels.At(radio);
    // With a client, the channel goes through it, and the direct stream is only a fallback that
    // starts at once.
    if (g_playerHost->ClientExists()) {
        if (!g_playerHost->ConnectChannel(channel.name) && !PlayDirect(channel, true)) {
            return false;
        }
    } else if (g_descriptor.Get("useabacast") != "1" || restart) {
        // With the peer-to-peer path chosen but no client on this desktop, a wanted play takes the direct stream;
        // nothing is asked of the service when nothing is to be started.
        if (!PlayDirect(channel, restart) || !restart) {
            // Example: with useabacast "0" and restart false, the key is fetched and the address
            // set, but false is returned because nothing started.
            return false;
        }
    } else {
        // The peer-to-peer path with no client and no restart ends here, before any key request.
        return false;
    }
    // Only a started play gets here; the mute state follows the main window's.
    g_playerHost->SetMute(main.IsMuted());
    main.StartListeningCount();
    main.SetPlayStarted(true);
    return true;
}

bool ChannelPlayer::PlayDirect(const RadioChannels::Channel& channel, bool start)
{
    // A new key is requested for every direct play.
    const std::string key = m_keys.RequestStreamKey(CTonletApp::SharedSession(), channel.name);
    if (key.empty()) {
        ShowMessage(texts::kStreamKeyFailed, platform::MessageBoxButtons::Ok);
        return false;
    }
    g_playerHost->SetUrl(StreamKey::StreamAddress(channel.streamAddress, key));
    // Example: a buffering time of 12000 ms is cut to 8000, while 5000 stays.
    g_playerHost->SetBufferingTimeMs(std::min(g_playerHost->BufferingTimeMs(), kMaxBufferingMs));
    // With start false, the address is set and true is returned without playing.
    return !start || g_playerHost->Play();
}

void ChannelPlayer::StopPlaying(CTonletDlg& main, bool resetClient)
{
    main.StopListeningCount();
    if (g_playerHost != nullptr) {
        // The play-started mark is cleared even without a player host.
        g_playerHost->StopClient(resetClient);
    }
    main.SetPlayStarted(false);
}

void ChannelPlayer::SetCurrentProgram(CTonletDlg& main, const BroadcastPlan::Program& programme)
{
    m_programId = programme.Id();
    m_programTitle = programme.Title();
    const std::optional<std::time_t> end = programme.End();
    // A programme without an end time arms no wait.
    if (!end) {
        return;
    }
    // A programme that has ended already is followed up at once rather than never.
    const std::int64_t seconds = std::max<std::int64_t>(1, *end - g_serverClock.Now());
    // Example: a programme ending 300 s from now waits 300 s plus Next(10). One that ended 50 s
    // ago waits 1 s plus Next(10).
    main.StartWait(CTonletDlg::kTimerProgrammeEnd, seconds + g_platform->random->Next(10));
}

void ChannelPlayer::ShowProgramTitle(const BroadcastPlan::Program& programme)
{
    m_visibleRadioOn = programme.VisibleRadio();
    const std::string& titlePage = g_descriptor.Get("titleurl");
    // Without a title page setting, the address is empty. Otherwise it carries the form-encoded
    // programme id and channel, plus an rvalue from Next(1000).
    m_titleAddress = titlePage.empty() ? std::string()
                                       : titlePage + "?ProgId=" + FormEncode(programme.Id()) + "&chnid=" +
                                             FormEncode(g_currentChannel) +
                                             "&rvalue=" + std::to_string(g_platform->random->Next(1000));
}

void ChannelPlayer::TakeProgrammeOnAir(CTonletDlg& main)
{
    if (const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now())) {
        SetCurrentProgram(main, *programme);
    }
}

std::string ChannelPlayer::ChannelCode(const char* lark, const char* pulse, const char* other) const
{
    // The comparison is exact: only these two spellings get their own code, and every other
    // channel gets other.
    return g_currentChannel == "LarkFM" ? lark : g_currentChannel == "PulseFM" ? pulse : other;
}

void ChannelPlayer::SendChannelClickLog()
{
    const std::string& address = g_descriptor.Get("logchannelurl");
    if (address.empty()) {
        return;
    }
    // Example: listener u1 on PulseFM gives logchannelurl?user_id=u1&content_id=R6&.
    SendLog(address + "?user_id=" + FormEncode(g_userId) + "&content_id=" + ChannelCode("R5", "R6", "RX") + "&");
}

void ChannelPlayer::SendListeningLog(const std::string& address)
{
    if (address.empty()) {
        return;
    }
    // Example: on LarkFM with programme p9, the query ends &progid=p9&chnid=L&. The id is the one
    // SetCurrentProgram set last.
    SendLog(address + "?userid=" + FormEncode(g_userId) + "&progid=" + FormEncode(m_programId) +
            "&chnid=" + ChannelCode("L", "P", "X") + "&");
}
