/*
 * Forwards the main window's playback calls to the channel player, passing along the attached main
 * window. Those calls do nothing until a window is attached. Volume, mute and the peer client's
 * stop go to the player host and are dropped until CreatePlayer has made it.
 */
#include "program/Tonlet/player/ChannelPlayback.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/service/ReportService.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

void ChannelPlayback::Attach(MainWindow* main)
{
    m_main = main;
}

void ChannelPlayback::CreatePlayer(platform::WindowHandle window)
{
    // The radio table takes the descriptor's addresses before the host that will play them exists.
    g_radioChannels.Refresh();
    m_playerHost = std::make_unique<CPlayerHost>(window);
}

void ChannelPlayback::SelectChannel(const std::string& channel, bool automatic)
{
    if (m_main != nullptr) {
        m_channels.SelectChannel(*m_main, channel, automatic);
    }
}

void ChannelPlayback::PlayChannel(const std::string& channel, bool restart)
{
    if (m_main != nullptr) {
        m_channels.PlayChannel(*m_main, channel, restart);
    }
}

void ChannelPlayback::StopPlaying(bool resetClient)
{
    if (m_main != nullptr) {
        m_channels.StopPlaying(*m_main, resetClient);
    }
}

void ChannelPlayback::SendChannelClickLog()
{
    m_channels.SendChannelClickLog();
}

void ChannelPlayback::TakeProgrammeOnAir()
{
    if (m_main != nullptr) {
        m_channels.TakeProgrammeOnAir(*m_main);
    }
}

void ChannelPlayback::ReportListening()
{
    // Reports the current programme's id, which is empty until a programme has been set.
    ReportService(g_session, "SI10000000002", m_channels.CurrentProgramId());
}

void ChannelPlayback::SendLogoutListeningLog()
{
    // An empty "loglogouturl" sends nothing.
    m_channels.SendListeningLog(g_descriptor.Get("loglogouturl"));
}

void ChannelPlayback::SetVolume(int volume)
{
    if (m_playerHost) {
        m_playerHost->SetVolume(volume);
    }
}

void ChannelPlayback::SetMute(bool muted)
{
    if (m_playerHost) {
        m_playerHost->SetMute(muted);
    }
}

void ChannelPlayback::StopPeerClient()
{
    if (m_playerHost) {
        // Closing the host stops the peer client.
        m_playerHost->OnClose();
    }
}
