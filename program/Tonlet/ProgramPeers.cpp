#include "program/Tonlet/ProgramPeers.h"

#include "program/Tonlet/CLoginDlg.h"
#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/CTonletDlg.h"
#include "program/Tonlet/BroadcastPlan.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/MemberCounts.h"
#include "program/Tonlet/ServerClock.h"
#include "program/Tonlet/ServiceLists.h"
#include "program/Tonlet/TabMenuSchedule.h"
#include "program/Tonlet/TimedList.h"

namespace {

platform::HttpSession* SharedSession()
{
    return g_theApp != nullptr ? g_theApp->Session() : nullptr;
}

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
    if (!m_login.Login(SharedSession(), g_mainDlg != nullptr ? g_mainDlg->Handle() : 0)) {
        return false;
    }
    g_memberCounts.QueryNewMessageCount(SharedSession());
    g_memberCounts.QueryKiwiCount(SharedSession());
    return true;
}

void ProgramPeers::Logout()
{
    m_login.Logout(SharedSession());
}

void ProgramPeers::FetchBroadcastPlan()
{
    g_broadcastPlan.FetchBroadcastPlan(SharedSession());
}

void ProgramPeers::FetchMyPrograms()
{
    g_serviceLists.FetchMyPrograms(SharedSession());
}

void ProgramPeers::FetchChatLists()
{
    g_serviceLists.FetchChatChannels(SharedSession());
    g_serviceLists.FetchChatAdmins(SharedSession());
    g_serviceLists.FetchForbiddenWords(SharedSession());
}

void ProgramPeers::FetchTabMenuSchedule()
{
    g_tabMenuSchedule.FetchTabMenuSchedule(SharedSession(), {});
}

std::string ProgramPeers::ClockTick()
{
    g_serverClock.Tick(SharedSession());
    return g_serverClock.NowStamp();
}

void ProgramPeers::DailyRefresh()
{
    FetchBroadcastPlan();
}

bool ProgramPeers::FetchBalloons()
{
    return g_balloons.Fetch(SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchTimedAds()
{
    return g_timedAds.Fetch(SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchKeywordSchedule()
{
    return g_keywordSchedule.Fetch(SharedSession()) == TimedList::FetchResult::Fetched;
}

bool ProgramPeers::FetchLoginAds()
{
    return g_loginAds.Fetch(SharedSession()) == TimedList::FetchResult::Fetched;
}

std::optional<MainWindowPeers::DueEntry> ProgramPeers::NextBalloon()
{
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
    if (const auto current = g_keywordSchedule.OccurringAt(now)) {
        const auto entry = g_keywordSchedule.Find(current->id);
        if (entry) {
            return Keyword{true, entry->text, entry->link, current->seconds};
        }
    }
    if (const auto next = g_keywordSchedule.NextDue(now)) {
        return Keyword{false, {}, {}, next->seconds};
    }
    return std::nullopt;
}

std::string ProgramPeers::ScheduledTabLink()
{
    const auto entry = g_tabMenuSchedule.RunningAt(g_serverClock.Now());
    return entry ? entry->link : std::string();
}

bool ProgramPeers::HasBroadcastPlan() const
{
    return g_broadcastPlan.HasPlan();
}

std::optional<bool> ProgramPeers::VisibleRadioOnAir(const std::string& channel)
{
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
    if (CLoginDlg* dialog = CLoginDlg::Current()) {
        dialog->BringToFront();
    }
}
