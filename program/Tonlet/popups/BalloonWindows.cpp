/*
 * Owns the single notification balloon and carries out what its clicks ask. Show builds a
 * CBalloonDlg with two callbacks into this object: Perform for a click's action, and OnDismissed,
 * which arms a timer on a hidden reaper window. OnMessage, the reaper's handler, then deletes the
 * dismissed balloon outside the balloon's own handlers. Entries come from the balloon list by id
 * or from the chat's notices through OwnBalloons.
 */
#include "program/Tonlet/popups/BalloonWindows.h"

#include <optional>
#include <utility>
#include <vector>

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/popups/CBalloonDlg.h"
#include "program/Tonlet/popups/OwnBalloons.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/ReportService.h"
#include "program/Tonlet/service/TimedList.h"

BalloonWindows::BalloonWindows(ServiceQueries& service, std::function<void()> showAllWindows)
    : m_service(service), m_showAllWindows(std::move(showAllWindows))
{
}

BalloonWindows::~BalloonWindows() = default;

void BalloonWindows::ShowEntry(const std::string& id)
{
    // An unknown id leaves the current balloon as it is.
    const std::optional<TimedList::Entry> entry = g_balloons.Find(id);
    if (!entry) {
        return;
    }
    g_balloons.MarkUsed(id);
    Show(BalloonText::Split(entry->text), entry->link);
}

bool BalloonWindows::OnNotification(std::uint32_t msg, platform::LParam lParam)
{
    if (!OwnBalloons::IsNotice(msg)) {
        return false;
    }
    // A notice without texts is still claimed, so it goes no further, but it shows nothing.
    if (lParam == 0) {
        return true;
    }
    // The vector behind lParam lives only during this call, so its texts become lines before the
    // call returns.
    const auto& texts = *reinterpret_cast<const std::vector<std::string>*>(lParam);
    // When OwnBalloons yields no balloon for the notice, nothing shows.
    if (const auto balloon = OwnBalloons::For(msg, texts, g_broadcastPlan.Channels())) {
        Show(balloon->lines, balloon->link);
    }
    return true;
}

// The balloon before goes at once: it is never the caller here, and two balloons cannot share the skin's window.
void BalloonWindows::Show(const BalloonText::Lines& lines, const std::string& link)
{
    // The old balloon goes first, even if the new one then fails to open and leaves none.
    m_balloon.reset();
    if (!m_reaper) {
        platform::WindowOptions options;
        options.showInTaskbar = false;
        // Made on the first balloon and reused; its timer is how deletion is put off.
        m_reaper = g_platform->loop->CreateWindow(options, *this);
    }
    // The callbacks capture this object; the balloon is owned here, so it never outlives them.
    auto balloon = std::make_unique<CBalloonDlg>([this](const BalloonLinks::Action& action) { Perform(action); },
                                                 [this] { OnDismissed(); });
    if (balloon->Open(lines, link)) {
        m_balloon = std::move(balloon);
    }
}

void BalloonWindows::Perform(const BalloonLinks::Action& action)
{
    // The steps run in order: page, memo report, showing the windows, then the message; a missing
    // main window stops only the message.
    if (!action.page.empty()) {
        m_service.OpenInBrowser(action.page, "_BLANK");
    }
    if (action.reportMemoService) {
        ReportService(g_session, BalloonLinks::kMemoServiceId, "");
    }
    if (action.showAllWindows && m_showAllWindows) {
        m_showAllWindows();
    }
    if (action.message == 0 || g_hwndMain == 0) {
        return;
    }
    // A text is kept in the link texts, and its ticket replaces wParam.
    const platform::WParam wParam = action.text ? g_linkTexts.Keep(*action.text) : action.wParam;
    g_platform->loop->PostMessage(g_hwndMain, action.message, wParam, action.lParam);
}

void BalloonWindows::OnDismissed()
{
    if (m_reaper) {
        // Resetting the balloon here would delete it inside its own Dismiss; the timer puts that
        // off by kReapMs.
        g_platform->loop->SetTimer(m_reaper->Handle(), kTimerReap, kReapMs);
    }
}

platform::LResult BalloonWindows::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg == platform::kMsgTimer && wParam == kTimerReap) {
        // The timer is killed on its first tick. A balloon that replaced the dismissed one in the
        // meantime is not dismissed, so it survives the check.
        g_platform->loop->KillTimer(m_reaper->Handle(), kTimerReap);
        if (m_balloon && m_balloon->IsDismissed()) {
            m_balloon.reset();
        }
    }
    return 0;
}
