/*
 * Wraps the platform media player for the radio and forwards its state to the main window as
 * posted messages. The constructor makes a child window of the main window, kept out of the
 * taskbar, for the settle timer. It creates a player only when a media system is available and
 * registers the host in g_playerHost. Every control call does nothing, or returns an empty result,
 * without a player. OnPlayState turns states into notices, and SendPlayerNotice posts buffering or
 * settled messages, using g_lastPlayerNotice to remember the previous notice between calls.
 */
#include "program/Tonlet/CPlayerHost.h"

#include "program/Tonlet/Globals.h"

CPlayerHost* g_playerHost = nullptr;
int g_lastPlayerNotice = 0;

CPlayerHost::CPlayerHost(platform::WindowHandle mainWindow) : m_mainWindow(mainWindow)
{
    platform::WindowOptions options;
    options.parent = mainWindow;
    options.showInTaskbar = false;
    m_window = g_platform->loop->CreateWindow(options, *this);
    if (g_platform->media != nullptr && g_platform->media->IsAvailable()) {
        m_player = g_platform->media->CreatePlayer(*this);
    }
    // The last host built becomes the global one; the destructor clears it only while it is still
    // this host.
    g_playerHost = this;
}

CPlayerHost::~CPlayerHost()
{
    if (g_playerHost == this) {
        g_playerHost = nullptr;
    }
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
    // The setting is stored even without a player, so the volume is kept.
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
    // Example: Buffering posts kMsgBuffering with 80. A following Playing sends kSettled, and
    // because the last notice was kBuffering, one settled message is posted. A second kSettled
    // posts nothing.
    if (notice == kStalled) {
        Post(kMsgBuffering, 20);
    } else if (notice == kBuffering) {
        Post(kMsgBuffering, 80);
    } else if (g_lastPlayerNotice == kBuffering) {
        Post(kMsgSettled, 0);
    }
    // Stored after posting, so the check above compares against the notice before this one.
    g_lastPlayerNotice = notice;
}

void CPlayerHost::OnPlayState(platform::PlayState state)
{
    using platform::PlayState;
    switch (state) {
    case PlayState::Stopped:
        SendPlayerNotice(kSettled);
        // Stopped also sends the main window its cue for the restart after a stop.
        Post(kMsgStopped, 0);
        break;
    case PlayState::Paused:
    case PlayState::MediaEnded:
    case PlayState::Ready:
        SendPlayerNotice(kSettled);
        break;
    case PlayState::Playing:
        SendPlayerNotice(kSettled);
        if (m_window) {
            // Arms a settle after kSettleMs (10 s), so the display settles even if no buffering
            // notice came.
            g_platform->loop->SetTimer(m_window->Handle(), kSettleTimer, kSettleMs);
        }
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
    // The timer is killed on its first tick, so it fires once. Other messages are ignored, and
    // every message returns 0.
    if (msg == platform::kMsgTimer && wParam == kSettleTimer && m_window) {
        g_platform->loop->KillTimer(m_window->Handle(), kSettleTimer);
        Post(kMsgSettled, 0);
    }
    return 0;
}

void CPlayerHost::Post(std::uint32_t msg, platform::WParam wParam)
{
    // Posted to the main window with lParam 0.
    g_platform->loop->PostMessage(m_mainWindow, msg, wParam, 0);
}
