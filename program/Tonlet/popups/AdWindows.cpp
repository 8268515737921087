/*
 * Holds the program's advertisement windows in three owned slots and opens each through OpenAd.
 * OpenAd accepts only web addresses, parents the window to the main window, places it beside the
 * dock's leader and starts loading the page. Timed and login windows live on their own: when one
 * closes, it posts kMsgClosed with its kind to a message window that Keeper makes on first use,
 * and OnMessage, running on that window, deletes it afterwards. The logout window instead runs
 * modally inside ShowLogoutAd and is deleted as soon as its run returns.
 */
#include "program/Tonlet/popups/AdWindows.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/TimedList.h"
#include "program/Tonlet/skin/WindowDock.h"
#include "program/Tonlet/web/MessageWindow.h"

AdWindows::AdWindows() = default;

AdWindows::~AdWindows() = default;

void AdWindows::ShowPopAd(const std::string& id)
{
    // An unknown id returns before the open window is touched, so an existing timed advertisement
    // stays.
    const std::optional<TimedList::Entry> entry = g_timedAds.Find(id);
    if (!entry) {
        return;
    }
    // The old window goes before the new one is made, so at most one timed window exists. The
    // entry is marked used even if OpenAd then fails and leaves the slot empty.
    m_pop.reset();
    g_timedAds.MarkUsed(id);
    m_pop = OpenAd(CAdWnd::Kind::Timed, entry->link);
}

void AdWindows::ShowPopAdPage(const std::string& address)
{
    // The same replacement as ShowPopAd, but nothing in the timed list is looked up or marked.
    m_pop.reset();
    m_pop = OpenAd(CAdWnd::Kind::Timed, address);
}

bool AdWindows::PopAdShown() const
{
    // A closing window is hidden but still in its slot until OnMessage deletes it, so closing is
    // checked besides visibility.
    return m_pop && !m_pop->IsClosing() && m_pop->IsShown();
}

void AdWindows::HidePopAd()
{
    if (m_pop) {
        // Hiding through CAdWnd::Show also holds a still-loading window hidden when its page
        // arrives.
        m_pop->Show(false);
    }
}

void AdWindows::ShowLoginAd()
{
    // The server's clock, not the local one, decides which login entry runs now.
    const std::optional<TimedList::Entry> entry = g_loginAds.RunningAt(g_serverClock.Now());
    if (!entry) {
        return;
    }
    m_login.reset();
    g_loginAds.MarkUsed(entry->id);
    m_login = OpenAd(CAdWnd::Kind::Login, entry->link);
}

void AdWindows::ShowLoginAdWindow(bool shown)
{
    if (m_login) {
        m_login->Show(shown);
    }
}

bool AdWindows::LoginAdExists() const
{
    // A closed window stays in the slot until its note arrives; it no longer counts as existing.
    return m_login && !m_login->IsClosing();
}

void AdWindows::CloseLoginAd()
{
    m_login.reset();
}

bool AdWindows::ShowLogoutAd()
{
    // An existing logout window answers false without fetching; any fetch result other than
    // Fetched also answers false.
    if (m_logout || g_logoutAds.Fetch(g_session) != TimedList::FetchResult::Fetched) {
        return false;
    }
    const std::optional<TimedList::Entry> entry = g_logoutAds.RunningAt(g_serverClock.Now());
    if (!entry) {
        return false;
    }
    g_logoutAds.MarkUsed(entry->id);
    m_logout = OpenAd(CAdWnd::Kind::Logout, entry->link);
    if (!m_logout) {
        return false;
    }
    // Run blocks in the modal loop until the close element or the page limit ends it; the window
    // is deleted right after.
    m_logout->Run();
    m_logout.reset();
    return true;
}

void AdWindows::FollowMainWindow()
{
    // Nothing moves without a leader or a login window; the timed window does not follow.
    const std::optional<platform::Rect> main = MainWindowBounds();
    if (m_login && main) {
        m_login->Place(*main);
    }
}

platform::LResult AdWindows::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg != CAdWnd::kMsgClosed) {
        return 0;
    }
    // A window replaced since it closed has gone already; its successor stays.
    for (std::unique_ptr<CAdWnd>* slot : {&m_pop, &m_login}) {
        // A slot is emptied only when its window is closing and its kind matches the note's
        // wParam, so a note never deletes the other slot's window.
        if (*slot && (*slot)->IsClosing() && static_cast<platform::WParam>((*slot)->GetKind()) == wParam) {
            slot->reset();
        }
    }
    return 0;
}

std::unique_ptr<CAdWnd> AdWindows::OpenAd(CAdWnd::Kind kind, const std::string& address)
{
    // Checked here as well, so a non-web address makes no window at all.
    if (!platform::IsWebUrl(address)) {
        return nullptr;
    }
    // Keeper is passed so that closed windows post their note to this object's message window.
    auto ad = std::make_unique<CAdWnd>(kind, Keeper());
    // A failed open or navigation drops the half-made window when the unique_ptr goes out of
    // scope.
    if (!ad->Open(g_hwndMain, MainWindowBounds()) || !ad->Navigate(address)) {
        return nullptr;
    }
    return ad;
}

platform::WindowHandle AdWindows::Keeper()
{
    // Made once and kept; if creation fails, 0 is passed on, that window posts no close note, and
    // the next call tries again.
    if (!m_keeper) {
        m_keeper = CreateMessageWindow(0, "VelomiraAds", *this);
    }
    return m_keeper ? m_keeper->Handle() : 0;
}

std::optional<platform::Rect> AdWindows::MainWindowBounds()
{
    // The dock's leader stands for the main window; without one, nothing is placed.
    const platform::Window* main = g_windowDock.Leader();
    return main != nullptr ? std::optional<platform::Rect>(main->Bounds()) : std::nullopt;
}
