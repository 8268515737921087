/*
 * Hosts the media player and the peer-to-peer relay client behind a hidden window whose timers
 * drive the playback. StartClient retries busy starts, and each start arms the watchdog. Each
 * watchdog tick reads the client and player states and then follows the relay, reconnects once or
 * falls back to the direct stream with a stream key. After a fallback, the retry timer tries the
 * peer path again at minute 55 outside the quiet hours, keeping its progress in the g_p2p globals.
 * Play-state changes reach the main window as buffering and settled messages.
 */
#include "program/Tonlet/player/CPlayerHost.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/player/StreamKey.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"

namespace {

constexpr int kIdlePolls = 40;
constexpr std::uint32_t kIdlePollMs = 100;
// Beyond these many watchdog ticks without sound the relay counts as not delivering.
constexpr int kStallTicks = 29;
constexpr int kIdleTicks = 15;
constexpr int kFirstWaitLimit = 15;
constexpr int kLaterWaitLimit = 7;
constexpr int kMaxReconnects = 2;
constexpr int kMaxRetryRounds = 3;
constexpr int kRetryMinute = 55;

bool IsIdleClient(int state)
{
    return state == platform::PeerClient::kIdle || state == platform::PeerClient::kIdleAgain;
}

bool IsStreamingClient(int state)
{
    return state == 3 || state == 4 || state == 6;
}

bool UsesPeerClient()
{
    return g_descriptor.Get("useabacast") == "1";
}

// The hours (UTC) in which no retry of the peer-to-peer path starts.
bool IsQuietHour(int hour)
{
    return hour == 0 || hour == 4 || hour == 5 || hour == 23;
}

}  // namespace

CPlayerHost::CPlayerHost(platform::WindowHandle mainWindow) : m_mainWindow(mainWindow)
{
    platform::WindowOptions options;
    options.parent = mainWindow;
    options.showInTaskbar = false;
    // The hidden window exists to receive the timers; without it StartTimer and StopTimer do
    // nothing.
    m_window = g_platform->loop->CreateWindow(options, *this);
    // Without a usable media backend, m_player stays null and the player calls below return false,
    // an empty string, 0 or Undefined.
    if (g_platform->media != nullptr && g_platform->media->IsAvailable()) {
        m_player = g_platform->media->CreatePlayer(*this);
    }
    g_playerHost = this;
}

CPlayerHost::~CPlayerHost()
{
    if (g_playerHost == this) {
        g_playerHost = nullptr;
    }
    // The client is destroyed before the player is released.
    m_p2pClient.Destroy();
    m_player.reset();
}

bool CPlayerHost::SetUrl(const std::string& address)
{
    return m_player && m_player->SetUrl(address);
}

std::string CPlayerHost::Url() const
{
    return m_player ? m_player->Url() : std::string();
}

bool CPlayerHost::Play()
{
    return m_player && m_player->Play();
}

void CPlayerHost::Stop()
{
    if (m_player) {
        m_player->Stop();
    }
}

void CPlayerHost::SetVolume(int volume)
{
    // The volume is saved to the settings even when there is no player.
    g_settings.m_volume = volume;
    if (m_player) {
        m_player->SetVolume(volume);
    }
}

void CPlayerHost::SetMute(bool muted)
{
    if (m_player) {
        m_player->SetMute(muted);
    }
}

int CPlayerHost::BufferingTimeMs() const
{
    return m_player ? m_player->BufferingTimeMs() : 0;
}

void CPlayerHost::SetBufferingTimeMs(int ms)
{
    if (m_player) {
        m_player->SetBufferingTimeMs(ms);
    }
}

platform::PlayState CPlayerHost::State() const
{
    return m_player ? m_player->State() : platform::PlayState::Undefined;
}

void CPlayerHost::SendPlayerNotice(Notice notice)
{
    // Stalled posts the buffering message with 20 and buffering posts it with 80. The settled
    // message goes out only when a notice follows kBuffering, so a settled notice after another
    // settled or after a stall posts nothing.
    if (notice == kStalled) {
        Post(kMsgBuffering, 20);
    } else if (notice == kBuffering) {
        Post(kMsgBuffering, 80);
    } else if (g_lastPlayerNotice == kBuffering) {
        Post(kMsgSettled, 0);
    }
    g_lastPlayerNotice = notice;
}

void CPlayerHost::OnPlayState(platform::PlayState state)
{
    using platform::PlayState;
    switch (state) {
    case PlayState::Stopped:
        SendPlayerNotice(kSettled);
        Post(kMsgStopped, 0);
        break;
    case PlayState::Paused:
    case PlayState::MediaEnded:
    case PlayState::Ready:
        SendPlayerNotice(kSettled);
        break;
    case PlayState::Playing:
        SendPlayerNotice(kSettled);
        // Playing also arms the settle timer, which posts one more settled message after
        // kSettleMs.
        StartTimer(kSettleTimer, kSettleMs);
        break;
    case PlayState::Buffering:
        SendPlayerNotice(kBuffering);
        break;
    default:
        break;
    }
}

// Only the play state matters to the program; the rest is the player's own business.
void CPlayerHost::OnBuffering(int)
{
}

void CPlayerHost::OnError(const std::string&)
{
}

void CPlayerHost::OnTitle(const std::string&)
{
}

platform::LResult CPlayerHost::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg != platform::kMsgTimer) {
        return 0;
    }
    if (wParam == kSettleTimer) {
        // The timer is stopped on its first tick, so each arming posts one settled message.
        StopTimer(kSettleTimer);
        Post(kMsgSettled, 0);
    } else if (wParam == kWatchdogTimer) {
        OnWatchdogTick();
    } else if (wParam == kRetryTimer) {
        OnRetryTick();
    }
    return 0;
}

void CPlayerHost::StartTimer(std::uint32_t id, std::uint32_t ms)
{
    if (m_window) {
        g_platform->loop->SetTimer(m_window->Handle(), id, ms);
    }
}

void CPlayerHost::StopTimer(std::uint32_t id)
{
    if (m_window) {
        g_platform->loop->KillTimer(m_window->Handle(), id);
    }
}

bool CPlayerHost::EnsureClient()
{
    if (!UsesPeerClient()) {
        return false;
    }
    if (m_p2pCreated) {
        return true;
    }
    // A desktop without the client does not get one later in the run.
    if (m_creationFailed || !m_p2pClient.Create()) {
        m_creationFailed = true;
        return false;
    }
    m_p2pCreated = true;
    return true;
}

bool CPlayerHost::ConnectChannel(const std::string& channel)
{
    StopTimer(kRetryTimer);
    // An empty source for the channel, or no client, returns false before the player is touched.
    const std::string source = CTAbacastClientX::SourceFor(channel);
    if (source.empty() || !EnsureClient()) {
        return false;
    }
    // Blocks the calling thread for kConnectWaitMs before the start.
    g_platform->clock->SleepMs(kConnectWaitMs);
    return StartClient(source) != -1;
}

int CPlayerHost::StartClient(const std::string& source)
{
    if (!UsesPeerClient()) {
        return -1;
    }
    StopTimer(kWatchdogTimer);
    StopTimer(kRetryTimer);
    // A start that arrives while StopCreatedClient runs is refused.
    if (m_p2pBusy) {
        return -1;
    }
    m_p2pSource = source;
    // kStarting means the client is still busy with an earlier start. Each round waits up to 40
    // polls of 100 ms, 4 seconds in all, for it to go idle and then tries again, for at most
    // kStartRounds tries.
    for (int round = 0; round < kStartRounds; ++round) {
        if (!EnsureClient()) {
            return -1;
        }
        StopPlayerUnlessIdle();
        const int state = m_p2pClient.Start(source);
        if (state == -1) {
            return -1;
        }
        // Any state other than kStarting or -1 counts as started: the counters are cleared, the
        // watchdog is armed and the state is returned.
        if (state != platform::PeerClient::kStarting) {
            ClearWatchdogCounters();
            StartWatchdog();
            return state;
        }
        if (!WaitForIdleClient()) {
            return -1;
        }
    }
    return -1;
}

void CPlayerHost::StopClient(bool reset)
{
    StopTimer(kWatchdogTimer);
    StopTimer(kRetryTimer);
    StopPlayerUnlessIdle();
    // Without reset, only the timers and the player stop; the counters and the client stay for a
    // later start.
    if (!reset) {
        return;
    }
    m_ticks = 0;
    m_failRounds = 0;
    m_waitTicks = 0;
    if (m_p2pCreated && !m_p2pBusy) {
        StopCreatedClient(true);
    }
}

// Starts afresh on the source the client was last given; the client itself forgets it when it stops. A client
// that cannot be started again leaves the listener on the direct stream, as a channel press does, instead of in
// silence with no watchdog left to notice.
void CPlayerHost::Reconnect()
{
    StopTimer(kWatchdogTimer);
    StopTimer(kRetryTimer);
    m_ticks = 0;
    m_waitTicks = 0;
    // Copied before the stop, so the restart still has the source.
    const std::string source = m_p2pSource;
    if (m_p2pCreated && !m_p2pBusy) {
        StopCreatedClient(true);
    }
    if (StartClient(source) == -1) {
        FallbackToDirect();
    }
}

void CPlayerHost::FallbackToDirect()
{
    StopTimer(kWatchdogTimer);
    if (m_p2pCreated) {
        m_p2pClient.Stop();
    }
    // A channel with no radio entry gives a negative index and leads to the failure message.
    const int radio = g_radioChannels.FindRadioChannel(g_currentChannel);
    StreamKey keys;
    const std::string key =
        radio < 0 ? std::string() : keys.RequestStreamKey(g_session, g_radioChannels.At(radio).name);
    if (key.empty()) {
        ShowMessage(texts::kStreamKeyFailed, platform::MessageBoxButtons::Ok);
    } else {
        SetUrl(StreamKey::StreamAddress(g_radioChannels.At(radio).streamAddress, key));
        Play();
    }
    // The retry timer is armed whether the direct stream started or not, so the peer path is tried
    // again later.
    StartTimer(kRetryTimer, kRetryMs);
}

void CPlayerHost::OnClose()
{
    StopTimer(kWatchdogTimer);
    StopTimer(kRetryTimer);
    if (m_p2pCreated && !m_p2pBusy) {
        StopCreatedClient(false);
    }
}

void CPlayerHost::StopPlayerUnlessIdle()
{
    using platform::PlayState;
    const PlayState state = State();
    // Stop is skipped for a player that is already idle: Undefined, Stopped or Ready.
    if (state != PlayState::Undefined && state != PlayState::Stopped && state != PlayState::Ready) {
        Stop();
    }
}

bool CPlayerHost::WaitForIdleClient()
{
    for (int poll = 0; poll < kIdlePolls; ++poll) {
        g_platform->clock->SleepMs(kIdlePollMs);
        if (IsIdleClient(m_p2pClient.State())) {
            return true;
        }
    }
    return false;
}

void CPlayerHost::ClearWatchdogCounters()
{
    m_ticks = 0;
    m_waitTicks = 0;
    m_reconnects = 0;
    m_reportedStall = false;
}

void CPlayerHost::StartWatchdog()
{
    StartTimer(kWatchdogTimer, kWatchdogMs);
}

// A tick that falls back or reconnects ends there: the states it read belong to the path just left.
void CPlayerHost::OnWatchdogTick()
{
    ++m_ticks;
    const int client = m_p2pClient.State();
    // From the 30th tick on, a player that is not playing gives up the peer path, whatever the
    // client state.
    if (m_ticks > kStallTicks && State() != platform::PlayState::Playing) {
        FallbackToDirect();
        m_ticks = 0;
        m_failRounds = 0;
        m_waitTicks = 0;
        return;
    }
    // The stall notice goes out once per watchdog run; ClearWatchdogCounters allows it again.
    if (!IsStreamingClient(client) && !m_reportedStall) {
        m_reportedStall = true;
        SendPlayerNotice(kStalled);
    }
    if (IsStreamingClient(client)) {
        FollowStreamingClient();
    } else if (client == platform::PeerClient::kStarting) {
        if (m_ticks > kStallTicks) {
            FallbackToDirect();
        }
    } else if (client == platform::PeerClient::kTrouble) {
        if (m_ticks > kIdleTicks) {
            // m_failRounds alternates between 1 and 0. The first trouble past kIdleTicks
            // reconnects, and the start inside Reconnect does not reset the value, so the next
            // trouble falls back.
            m_failRounds = m_failRounds == 0 ? 1 : 0;
            if (m_failRounds == 1) {
                Reconnect();
            } else {
                FallbackToDirect();
            }
        }
    } else if ((IsIdleClient(client) || client > 6) && m_ticks > kIdleTicks) {
        FallbackToDirect();
    }
}

void CPlayerHost::FollowStreamingClient()
{
    using platform::PlayState;
    const PlayState player = State();
    if (player == PlayState::Playing) {
        m_reconnects = 0;
        m_waitTicks = 0;
        m_failRounds = 0;
    }
    // m_ticks resets on each tick with a streaming client, so the stall limit counts only the
    // ticks without one.
    m_ticks = 0;
    switch (player) {
    case PlayState::Undefined:
    case PlayState::Stopped:
    case PlayState::Waiting:
    case PlayState::Ready:
    case PlayState::Reconnecting:
        // An idle player is pointed at the relay's address and started. A source reported by the
        // client replaces the remembered one.
        SetUrl(m_p2pClient.RelayAddress());
        Play();
        if (!m_p2pClient.ClientSource().empty()) {
            m_p2pSource = m_p2pClient.ClientSource();
        }
        m_waitTicks = 0;
        return;
    case PlayState::Transitioning: {
        ++m_waitTicks;
        // The first transition may last 15 ticks and later ones 7. An overrun stops the player,
        // and the next tick restarts it through the idle branch. This happens up to kMaxReconnects
        // times: with limits 15, 7 and 7, the third overrun falls back.
        const int limit = m_reconnects == 0 ? kFirstWaitLimit : kLaterWaitLimit;
        if (m_waitTicks <= limit) {
            return;
        }
        if (m_reconnects < kMaxReconnects) {
            ++m_reconnects;
            m_waitTicks = 0;
            Stop();
            return;
        }
        m_reconnects = 0;
        m_waitTicks = 0;
        FallbackToDirect();
        return;
    }
    default:
        return;
    }
}

void CPlayerHost::OnRetryTick()
{
    // After more than kMaxRetryRounds failed rounds, the timer stays armed but each tick does
    // nothing.
    if (g_p2pRetryRounds > kMaxRetryRounds) {
        return;
    }
    const platform::LocalTime utc = g_platform->clock->NowUtc();
    if (IsQuietHour(utc.hour)) {
        return;
    }
    // While waiting for minute 55, each tick only checks the clock. At minute 55 the timer
    // reschedules itself after a random delay.
    if (g_p2pWaitFor55) {
        if (utc.minute != kRetryMinute) {
            return;
        }
        StopTimer(kRetryTimer);
        g_p2pWaitFor55 = false;
        // Listeners who fell back at the same time spread their retries over the next three minutes.
        const std::uint32_t minutes = 3 * g_platform->random->Next(32768) / 32767;
        StartTimer(kRetryTimer, minutes == 0 ? 1000 : minutes * 60000);
        return;
    }
    // Without a client there is nothing to ask, and no box to show from a timer; the pass counts as failed.
    const int client = m_p2pCreated ? m_p2pClient.State() : -1;
    // Only one start is made per round, because g_p2pAttempted blocks another until the round
    // ends.
    if (IsIdleClient(client) && g_p2pAttempted == 0) {
        EnsureClient();
        m_p2pClient.Start(m_p2pSource);
        StartTimer(kRetryTimer, kRetryMs);
        ++g_p2pAttempted;
    } else if (IsStreamingClient(client)) {
        g_p2pAttempted = 0;
        g_p2pRetryRounds = 0;
        g_p2pWaitFor55 = true;
        Stop();
        StopTimer(kRetryTimer);
        ClearWatchdogCounters();
        m_failRounds = 0;
        StartWatchdog();
    } else {
        StopTimer(kRetryTimer);
        g_p2pWaitFor55 = true;
        StartTimer(kRetryTimer, kRetryMs);
        g_p2pAttempted = 0;
        ++g_p2pRetryRounds;
    }
}

void CPlayerHost::StopCreatedClient(bool forget)
{
    // m_p2pBusy makes StartClient and the stop paths refuse while this runs. With forget, the
    // client is also destroyed, so EnsureClient creates it anew.
    m_p2pBusy = true;
    m_p2pClient.Stop();
    if (forget) {
        m_p2pCreated = false;
        m_p2pClient.Destroy();
    }
    m_p2pBusy = false;
}

void CPlayerHost::Post(std::uint32_t msg, platform::WParam wParam)
{
    // Notices go to the main window, not to this host's hidden window.
    g_platform->loop->PostMessage(m_mainWindow, msg, wParam, 0);
}
