/*
 * Connects the main window's calls to the program's global services and to three parts it owns:
 * the member login, the channel player and a player host. The fetches all pass the application's
 * shared session. The timed lists and the broadcast plan are read against the server clock's time,
 * not the desktop's. Calls that act on the main dialog do nothing while g_mainDlg is null. The
 * volume, mute and peer-client calls do nothing until CreateChildViews has made the player host.
 */
#include "program/Tonlet/ProgramPeers.h"

#include "program/Tonlet/CLoginDlg.h"
#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/CTonletDlg.h"
#include "program/Tonlet/BroadcastPlan.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/MemberCounts.h"
#include "program/Tonlet/RadioChannels.h"
#include "program/Tonlet/ReportService.h"
#include "program/Tonlet/ServerClock.h"
#include "program/Tonlet/ServiceLists.h"
#include "program/Tonlet/TabMenuSchedule.h"
#include "program/Tonlet/TimedList.h"

namespace {

// Turns a due entry of a timed list into the main window's own type, keeping its id and seconds;
// an empty input stays empty.
std::optional<MainWindowPeers::DueEntry> DueOf(const std::optional<TimedList::Due>& due)
{
    if (!due) {
        return std::nullopt;
    }
    return MainWindowPeers::DueEntry{due->id, due->seconds};
}

}  // namespace

// The counts are asked at once, so the panels that show them have them from the start.
bool ProgramPeers::Login()
{
    // The main dialog's handle owns the login dialog when there is one, 0 otherwise. A failed
    // login returns at once, so the count queries run only for a logged-in listener.
    if (!m_login.Login(CTonletApp::SharedSession(), g_mainDlg != nullptr ? g_mainDlg->Handle() : 0)) {
        return false;
    }
    g_memberCounts.QueryNewMessageCount(CTonletApp::SharedSession());
    g_memberCounts.QueryKiwiCount(CTonletApp::SharedSession());
    return true;
}

// The listening log that ends the session goes while the session still counts.
void ProgramPeers::Logout()
{
    // The logout log address comes from the descriptor key "loglogouturl" and is sent before
    // MemberLogin ends the session.
    m_channels.SendListeningLog(g_descriptor.Get("loglogouturl"));
    m_login.Logout(CTonletApp::SharedSession());
}

void ProgramPeers::FetchBroadcastPlan()
{
    g_broadcastPlan.FetchBroadcastPlan(CTonletApp::SharedSession());
}

void ProgramPeers::FetchMyPrograms()
{
    g_serviceLists.FetchMyPrograms(CTonletApp::SharedSession());
}

void ProgramPeers::FetchChatLists()
{
    g_serviceLists.FetchChatChannels(CTonletApp::SharedSession());
    g_serviceLists.FetchChatAdmins(CTonletApp::SharedSession());
    g_serviceLists.FetchForbiddenWords(CTonletApp::SharedSession());
}

void ProgramPeers::FetchTabMenuSchedule()
{
    // The tab menu schedule is fetched with an empty second argument.
    g_tabMenuSchedule.FetchTabMenuSchedule(CTonletApp::SharedSession(), {});
}

std::string ProgramPeers::ClockTick()
{
    // The clock is ticked before it is read, so the stamp returned reflects this tick; it stays
    // empty while the server time is unknown.
    g_serverClock.Tick(CTonletApp::SharedSession());
    return g_serverClock.NowStamp();
}

// The plan of the new day, and the programme on air in it.
void ProgramPeers::DailyRefresh()
{
    // The plan is fetched first so that TakeProgrammeOnAir works from the new day's plan.
    FetchBroadcastPlan();
    TakeProgrammeOnAir();
}

bool ProgramPeers::FetchBalloons()
{
    // Only the Fetched result counts as success; every other FetchResult gives false.
    return g_balloons.Fetch(CTonletApp::SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchTimedAds()
{
    return g_timedAds.Fetch(CTonletApp::SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchKeywordSchedule()
{
    return g_keywordSchedule.Fetch(CTonletApp::SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchLoginAds()
{
    return g_loginAds.Fetch(CTonletApp::SharedSession()) == TimedList::FetchResult::Fetched;
}

std::optional<MainWindowPeers::DueEntry> ProgramPeers::NextBalloon()
{
    // Due times are measured from the server clock's now, so the seconds are server seconds.
    return DueOf(g_balloons.NextDue(g_serverClock.Now()));
}

std::optional<MainWindowPeers::DueEntry> ProgramPeers::NextTimedAd()
{
    return DueOf(g_timedAds.NextDue(g_serverClock.Now()));
}

// The keyword running now becomes the search hint until it ends; otherwise the next one is waited for.
std::optional<MainWindowPeers::Keyword> ProgramPeers::CheckKeywords()
{
    const std::time_t now = g_serverClock.Now();
    // A running keyword whose entry cannot be found falls through to the next-due check instead of
    // being reported.
    if (const auto current = g_keywordSchedule.OccurringAt(now)) {
        const auto entry = g_keywordSchedule.Find(current->id);
        if (entry) {
            return Keyword{true, entry->text, entry->link, current->seconds};
        }
    }
    // With no current keyword, only the wait is returned: current is false, the text and link are
    // empty and seconds counts to the next start.
    if (const auto next = g_keywordSchedule.NextDue(now)) {
        return Keyword{false, {}, {}, next->seconds};
    }
    return std::nullopt;
}

std::string ProgramPeers::ScheduledTabLink()
{
    const auto entry = g_tabMenuSchedule.RunningAt(g_serverClock.Now());
    // No running entry gives an empty link, which the caller reads as "nothing due now".
    return entry ? entry->link : std::string();
}

bool ProgramPeers::HasBroadcastPlan() const
{
    return g_broadcastPlan.HasPlan();
}

std::optional<bool> ProgramPeers::VisibleRadioOnAir(const std::string& channel)
{
    // The channel's programme is looked up at the server's current time; no programme on air gives
    // nothing rather than false.
    const auto programme = g_broadcastPlan.CurrentProgram(channel, g_serverClock.Now());
    if (!programme) {
        return std::nullopt;
    }
    return programme->VisibleRadio();
}

bool ProgramPeers::IsLoginDialogOpen() const
{
    return CLoginDlg::Current() != nullptr;
}

void ProgramPeers::BringLoginDialogToFront()
{
    // The call does nothing when no login dialog is open.
    if (CLoginDlg* dialog = CLoginDlg::Current()) {
        dialog->BringToFront();
    }
}

void ProgramPeers::CreateChildViews(platform::WindowHandle window)
{
    // The radio channel list is refreshed before the player host is made on the given window. A
    // second call replaces the earlier host.
    g_radioChannels.Refresh();
    m_playerHost = std::make_unique<CPlayerHost>(window);
}

void ProgramPeers::SelectChannel(const std::string& channel, bool automatic)
{
    // Channel calls need the main dialog because ChannelPlayer acts on it; without one they are
    // dropped silently.
    if (g_mainDlg != nullptr) {
        m_channels.SelectChannel(*g_mainDlg, channel, automatic);
    }
}

void ProgramPeers::PlayChannel(const std::string& channel, bool restart)
{
    if (g_mainDlg != nullptr) {
        m_channels.PlayChannel(*g_mainDlg, channel, restart);
    }
}

void ProgramPeers::StopPlaying(bool resetClient)
{
    if (g_mainDlg != nullptr) {
        m_channels.StopPlaying(*g_mainDlg, resetClient);
    }
}

void ProgramPeers::SendChannelClickLog()
{
    m_channels.SendChannelClickLog();
}

void ProgramPeers::TakeProgrammeOnAir()
{
    if (g_mainDlg != nullptr) {
        m_channels.TakeProgrammeOnAir(*g_mainDlg);
    }
}

void ProgramPeers::ReportListening()
{
    // Reports listening under a fixed service id, with the current programme id as the remark.
    ReportService(CTonletApp::SharedSession(), "SI10000000002", m_channels.CurrentProgramId());
}

void ProgramPeers::SetVolume(int volume)
{
    // Ignored until CreateChildViews has created the player host.
    if (m_playerHost) {
        m_playerHost->SetVolume(volume);
    }
}

void ProgramPeers::SetMute(bool muted)
{
    if (m_playerHost) {
        m_playerHost->SetMute(muted);
    }
}

void ProgramPeers::StopPeerClient()
{
    if (m_playerHost) {
        // Stopping the peer client is done through the host's OnClose.
        m_playerHost->OnClose();
    }
}
