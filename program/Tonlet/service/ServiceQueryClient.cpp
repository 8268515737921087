/*
 * Answers the main window's service queries by forwarding each one to program-wide state. Fetches
 * go through the shared session into the broadcast plan, the service lists, the tab menu schedule
 * and the timed lists. Every time-based answer reads the server clock's current time. Fetch
 * answers are true only for a completed fetch, so a busy fetch and a failed one both read as
 * false.
 */
#include "program/Tonlet/service/ServiceQueryClient.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/service/SessionQuery.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/service/TabMenuSchedule.h"
#include "program/Tonlet/service/TimedList.h"

namespace {

// Copies a timed list's due id and seconds into the interface's own type; nothing due gives
// nothing.
std::optional<ServiceQueries::DueEntry> DueOf(const std::optional<TimedList::Due>& due)
{
    if (!due) {
        return std::nullopt;
    }
    return ServiceQueries::DueEntry{due->id, due->seconds};
}

}  // namespace

void ServiceQueryClient::FetchBroadcastPlan()
{
    g_broadcastPlan.FetchBroadcastPlan(g_session);
}

void ServiceQueryClient::FetchMyPrograms()
{
    g_serviceLists.FetchMyPrograms(g_session);
}

void ServiceQueryClient::FetchChatLists()
{
    // The three lists are fetched one after another, and each keeps its old contents when it
    // fails. Their answers are dropped, so a failed list shows only as stale data.
    g_serviceLists.FetchChatChannels(g_session);
    g_serviceLists.FetchChatAdmins(g_session);
    g_serviceLists.FetchForbiddenWords(g_session);
}

void ServiceQueryClient::FetchTabMenuSchedule()
{
    // Only items that already have a link are named, so schedule entries find their item only
    // after the tab menu list has given the items their links.
    g_tabMenuSchedule.FetchTabMenuSchedule(g_session, g_tabMenuItems.ScheduleNames());
}

std::string ServiceQueryClient::ClockTick()
{
    // The clock is ticked before its stamp is read, so each call answers with the clock as this
    // tick left it.
    g_serverClock.Tick(g_session);
    return g_serverClock.NowStamp();
}

bool ServiceQueryClient::FetchBalloons()
{
    // Busy and Failed both give false; only Fetched counts.
    return g_balloons.Fetch(g_session) == TimedList::FetchResult::Fetched;
}

bool ServiceQueryClient::FetchTimedAds()
{
    return g_timedAds.Fetch(g_session) == TimedList::FetchResult::Fetched;
}

bool ServiceQueryClient::FetchKeywordSchedule()
{
    return g_keywordSchedule.Fetch(g_session) == TimedList::FetchResult::Fetched;
}

bool ServiceQueryClient::FetchLoginAds()
{
    return g_loginAds.Fetch(g_session) == TimedList::FetchResult::Fetched;
}

std::optional<ServiceQueries::DueEntry> ServiceQueryClient::NextBalloon()
{
    return DueOf(g_balloons.NextDue(g_serverClock.Now()));
}

std::optional<ServiceQueries::DueEntry> ServiceQueryClient::NextTimedAd()
{
    return DueOf(g_timedAds.NextDue(g_serverClock.Now()));
}

// The keyword running now becomes the search hint until it ends; otherwise the next one is waited for.
std::optional<ServiceQueries::Keyword> ServiceQueryClient::CheckKeywords()
{
    // One now serves both lookups, so the current entry and the next one are judged at the same
    // instant.
    const std::time_t now = g_serverClock.Now();
    if (const auto current = g_keywordSchedule.OccurringAt(now)) {
        // The occurring entry is looked up again by id for its text and link; if Find misses, the
        // next due entry is reported instead.
        const auto entry = g_keywordSchedule.Find(current->id);
        if (entry) {
            return Keyword{true, entry->text, entry->link, current->seconds};
        }
    }
    // Example: with a keyword due daily at 14:00 and now at 13:50, nothing occurs yet, and the
    // answer is {false, "", "", 600}.
    if (const auto next = g_keywordSchedule.NextDue(now)) {
        return Keyword{false, {}, {}, next->seconds};
    }
    // With no keyword pending at all, the caller gets nothing rather than a zero wait.
    return std::nullopt;
}

std::string ServiceQueryClient::ScheduledTabLink()
{
    const auto entry = g_tabMenuSchedule.RunningAt(g_serverClock.Now());
    // A running entry whose link is empty also answers empty, which cannot be told apart from none
    // running.
    return entry ? entry->link : std::string();
}

bool ServiceQueryClient::HasBroadcastPlan() const
{
    return g_broadcastPlan.HasPlan();
}

std::optional<bool> ServiceQueryClient::VisibleRadioOnAir(const std::string& channel)
{
    // A channel without a programme gives nothing, which is kept distinct from a programme whose
    // visible radio is off.
    const auto programme = g_broadcastPlan.CurrentProgram(channel, g_serverClock.Now());
    if (!programme) {
        return std::nullopt;
    }
    return programme->VisibleRadio();
}

// The page knows the listener when the address is the service's own; the session key goes nowhere else.
void ServiceQueryClient::OpenInBrowser(const std::string& address, const std::string& target)
{
    (void)target;
    if (m_urlOpener == nullptr) {
        return;
    }
    std::string opened = address;
    std::string session;
    // The session is added only when logged in, only when the address carries no otpkey already,
    // and only when AppendSessionQuery accepts the address as the service's.
    if (g_loggedIn && address.find("otpkey=") == std::string::npos && AppendSessionQuery(session, address)) {
        opened += (address.find('?') == std::string::npos ? "?" : "&") + session;
    }
    m_urlOpener->Open(opened);
}
