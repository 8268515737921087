// The main window's timers.
#include "program/Tonlet/app/CTonletDlg.h"

#include <algorithm>

#include "program/Tonlet/app/MainWindowElements.h"
#include "program/Tonlet/app/TrayMenuModel.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"

using namespace mainwindow;

namespace {

// The fourteen-digit server time's hour, minute and second as seconds of the day; nothing when unreadable.
std::optional<int> SecondOfDay(const std::string& stamp)
{
    // Reads characters 8–13 as HHMMSS; the first eight characters are not examined. For example, a
    // stamp with 123045 there gives 12×3600 + 30×60 + 45 = 45045.
    if (stamp.size() < 14) {
        return std::nullopt;
    }
    const std::string hms = stamp.substr(8, 6);
    if (!std::all_of(hms.begin(), hms.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // std::stoi cannot throw here, as all six characters were checked to be digits.
    return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(2, 2)) * 60 + std::stoi(hms.substr(4, 2));
}

}  // namespace

void CTonletDlg::StartTimer(std::uint32_t id, std::uint32_t ms)
{
    // Timers belong to this window's handle; OnTimer receives the id when one fires.
    Loop().SetTimer(Handle(), id, ms);
}

void CTonletDlg::StopTimer(std::uint32_t id)
{
    Loop().KillTimer(Handle(), id);
}

void CTonletDlg::OnTimer(std::uint32_t id)
{
    // Cases that call StopTimer first act once for each start. kTimerClock, kTimerScrollRepaint,
    // kTimerSliders and kTimerBlink keep firing at their period.
    switch (id) {
    case kTimerClock:
        OnClockTick();
        break;
    case kTimerProgrammeEnd:
        StopTimer(id);
        // Exits only when logged in and the preference asks for shutdown after the programme;
        // otherwise the programme now on air is taken.
        if (g_loggedIn && m_parts.preferences.ShutdownAfterProgramme()) {
            Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdExit, 0);
        } else {
            m_parts.playback.TakeProgrammeOnAir();
        }
        break;
    case kTimerDailyRefresh:
        StopTimer(id);
        m_parts.service.FetchBroadcastPlan();
        m_parts.playback.TakeProgrammeOnAir();
        break;
    case kTimerTermsAndStart:
        OnTermsAndStart();
        break;
    case kTimerBalloonList:
        // After the first firing the list is fetched every 1800000 ms (30 minutes). The item timer
        // is rescheduled only when a fetch succeeds.
        TakeLongPeriod(id, m_balloonTimerLong, 1800000);
        if (g_loggedIn && m_parts.service.FetchBalloons()) {
            StopTimer(kTimerBalloon);
            CheckBalloons();
        }
        break;
    case kTimerBalloon:
        StopTimer(id);
        // A logged-out balloon is not shown; CheckBalloons then picks the next one anyway.
        if (g_loggedIn && m_pendingBalloon) {
            m_parts.popups.ShowBalloon(*m_pendingBalloon);
            m_pendingBalloon.reset();
        }
        CheckBalloons();
        break;
    case kTimerChannelLog:
        StopTimer(id);
        m_parts.playback.SendChannelClickLog();
        break;
    case kTimerSelectChannel:
        StopTimer(id);
        m_parts.playback.SelectChannel(g_currentChannel, false);
        break;
    case kTimerScrollStart:
        StopTimer(id);
        // A one-time delay, after which the scrolling text repaints every 32 ms.
        StartTimer(kTimerScrollRepaint, 32);
        break;
    case kTimerScrollRepaint:
        m_parts.popups.RepaintScrollingText();
        break;
    case kTimerNoticeDue:
        StopTimer(id);
        m_parts.popups.MarkNoticeReloadDue();
        break;
    case kTimerReservation:
        StopTimer(id);
        m_parts.preferences.PlayReservation();
        break;
    case kTimerKeywordList:
        TakeLongPeriod(id, m_keywordTimerLong, 1800000);
        if (m_parts.service.FetchKeywordSchedule()) {
            StopTimer(kTimerKeyword);
            CheckKeywords();
        }
        break;
    case kTimerKeyword:
        StopTimer(id);
        ShowSearchHint();
        CheckKeywords();
        break;
    case kTimerSliders:
        OnSliderPoll();
        break;
    case kTimerAdList:
        // The ad list's long period is 1200000 ms (20 minutes).
        TakeLongPeriod(id, m_adTimerLong, 1200000);
        if (m_parts.service.FetchTimedAds()) {
            StopTimer(kTimerAd);
            CheckTimedAds();
        }
        break;
    case kTimerAd:
        // While logged out the timer keeps its period and waits.
        if (g_loggedIn) {
            StopTimer(id);
            if (m_pendingAd) {
                m_parts.popups.ShowPopAd(*m_pendingAd);
                m_pendingAd.reset();
            }
            CheckTimedAds();
        }
        break;
    case kTimerLoginAd:
        StopTimer(id);
        if (m_parts.service.FetchLoginAds()) {
            m_parts.popups.ShowLoginAd();
        }
        break;
    case kTimerBuffering:
        StopTimer(id);
        RemoveBufferingDisplay();
        break;
    case TabStrip::kTimer:
        // Stops when the strip is gone or Step returns true; the arrows are then set from the
        // strip's final state.
        if (!m_tabStrip || m_tabStrip->Step()) {
            StopTimer(id);
            if (m_tabStrip) {
                OnTabArrow(m_tabStrip->UpEnabled() ? kMsgTabUpEnabled : kMsgTabUpDisabled);
                OnTabArrow(m_tabStrip->DownEnabled() ? kMsgTabDownEnabled : kMsgTabDownDisabled);
            }
        }
        break;
    case kTimerListening:
        OnListeningReport();
        break;
    case kTimerChatConnect:
        OnChatConnect();
        break;
    case kTimerServerRotation:
        OnServerRotation();
        break;
    case kTimerTimeMachine:
        StopTimer(id);
        m_parts.timeMachine.OnTimeMachineTimer();
        break;
    case kTimerBlink:
        OnBlink();
        break;
    case kTimerShowWindows:
        OnShowWindows();
        break;
    case kTimerToday:
        OnToday();
        break;
    case kTimerTabLinkRelay:
        RelayTabLinks();
        break;
    default:
        break;
    }
}

// The list timers fire first soon after the start, then at their long period.
void CTonletDlg::TakeLongPeriod(std::uint32_t id, bool& taken, std::uint32_t periodMs)
{
    // The flag stays true, so later firings keep the period already set.
    if (!taken) {
        taken = true;
        StartTimer(id, periodMs);
    }
}

void CTonletDlg::OnTermsAndStart()
{
    StopTimer(kTimerTermsAndStart);
    if (!g_loggedIn) {
        HideToTray();
        return;
    }
    const std::string& agreement = g_descriptor.Get("agreementurl");
    if (!agreement.empty() && !g_agreementGiven) {
        // While a check is running or the terms popup is open, this retries every 100 ms rather
        // than opening a second popup.
        if (m_inTermsCheck || m_parts.popups.IsPopupOpen(texts::kTermsPopupTitle.Get())) {
            StartTimer(kTimerTermsAndStart, 100);
            return;
        }
        m_inTermsCheck = true;
        m_parts.popups.RunPopup(texts::kTermsPopupTitle.Get(), "PopE", agreement);
        m_inTermsCheck = false;
        // If the agreement is still not given after the popup, the user is logged out and services
        // are not started.
        if (!g_agreementGiven) {
            Logout();
            return;
        }
    }
    StartServices();
}

void CTonletDlg::OnClockTick()
{
    const std::string now = m_parts.service.ClockTick();
    const std::optional<int> second = SecondOfDay(now);
    const std::optional<int> last = SecondOfDay(m_lastServerTime);
    // 4×3600 + 60 = 14460 seconds, that is 04:01:00.
    constexpr int kDailyRefreshSecond = 4 * 3600 + 60;
    // A tick may slip by a second or more while the loop is busy; the refresh must still happen once.
    if (second && last && *last < kDailyRefreshSecond && *second >= kDailyRefreshSecond) {
        StartTimer(kTimerDailyRefresh, Random(600) * 1000);
    }
    // An empty stamp keeps the last one, so the crossing is still found over a failed tick.
    if (!now.empty()) {
        m_lastServerTime = now;
    }
    if (!now.empty() && m_parts.preferences.ShutdownAtTime(now)) {
        Loop().PostMessage(Handle(), platform::kMsgCommand, TrayMenuModel::kCmdExit, 0);
    }
}

void CTonletDlg::OnSliderPoll()
{
    const std::optional<int> slider = VolumeSlider();
    // Without a volume slider the last value is reused, so no change is seen.
    const int volume = slider ? g_skinManager.GetSliderPos(*slider, m_kind) : m_lastVolume;
    const int transparency = g_skinManager.GetSliderPos(kTransparency, m_kind);
    if (volume != m_lastVolume) {
        m_lastVolume = volume;
        // Moving the volume ends a mute.
        if (m_muted) {
            m_muted = false;
            RefreshMuteButtons();
            m_parts.playback.SetMute(false);
        }
        g_settings.m_volume = volume;
        m_parts.playback.SetVolume(volume);
    }
    if (transparency != m_lastTransparency) {
        m_lastTransparency = transparency;
        // A transparency of 0 is recorded but not applied.
        if (transparency != 0) {
            SetTransparency(transparency);
        }
    }
}

void CTonletDlg::OnBlink()
{
    m_blinkLit = !m_blinkLit;
    // Every flagged viewer button alternates between selected and normal; OnViewerButton clears
    // the flags.
    const int state = m_blinkLit ? SkinButton::kSelected : SkinButton::kNormal;
    bool changed = false;
    for (const auto& [blink, element] : {std::pair{m_blinkPulse, kPulseFmTv}, std::pair{m_blinkLark, kLarkFmTv},
                                         std::pair{m_blinkDmb, kZizaredeTv}}) {
        if (blink) {
            g_skinManager.SetButtonState(element, state, 0);
            changed = true;
        }
    }
    if (changed) {
        GetWindow()->Invalidate();
    }
}

void CTonletDlg::OnShowWindows()
{
    StopTimer(kTimerShowWindows);
    SetTopMost(g_settings.m_onTop == 1);
    if (IsFullKind(m_kind)) {
        SwitchToFull(false);
    } else if (m_kind == kSmall) {
        SwitchToSmall();
    }
    m_parts.web.PlaceSidePanel();
    SelectBoardTab(0);
}

void CTonletDlg::OnToday()
{
    StopTimer(kTimerToday);
    const std::string& today = g_descriptor.Get("velomiratoday");
    if (g_settings.m_startWithToday == 1 && !today.empty()) {
        m_parts.popups.RunPopup(texts::kTodayPopupTitle.Get(), "PopI", today);
    }
}

void CTonletDlg::OnServerRotation()
{
    // A Stop pick ends the rotation timer; the list picks connect without stopping it.
    switch (m_rotation.Tick(m_parts.chat.ServerListSize(false))) {
    case ServerRotation::Pick::MainList:
        m_parts.chat.ConnectChat(true);
        break;
    case ServerRotation::Pick::SecondList:
        m_parts.chat.ConnectChat(false);
        break;
    case ServerRotation::Pick::Stop:
        StopTimer(kTimerServerRotation);
        break;
    }
}

void CTonletDlg::OnChatConnect()
{
    StopTimer(kTimerChatConnect);
    if (!m_parts.chat.IsChatConnected()) {
        m_parts.chat.ConnectChat(true);
    }
    // Re-armed for Random(5) × 120000 ms, that is in steps of two minutes.
    StartTimer(kTimerChatConnect, Random(5) * 120000);
}

void CTonletDlg::OnListeningReport()
{
    StopTimer(kTimerListening);
    m_listening.Reset();
    if (g_loggedIn) {
        m_parts.playback.ReportListening();
    }
    // Counting restarts whether or not a report was sent.
    StartListeningCount();
}

// The lists are fetched again every half hour or so, so an entry due further ahead than a timer can wait is
// simply found again by a later check.
bool CTonletDlg::StartWait(std::uint32_t id, std::int64_t seconds)
{
    // 604800 seconds (seven days); ×1000 gives 604800000 ms, which fits the uint32_t timer.
    constexpr std::int64_t kLongestWaitSeconds = 7 * 24 * 3600;
    // A negative or longer wait starts nothing and returns false, so callers record no pending
    // entry.
    if (seconds < 0 || seconds > kLongestWaitSeconds) {
        return false;
    }
    StartTimer(id, static_cast<std::uint32_t>(seconds) * 1000);
    return true;
}

void CTonletDlg::CheckBalloons()
{
    m_pendingBalloon.reset();
    if (const auto next = m_parts.service.NextBalloon(); next && StartWait(kTimerBalloon, next->seconds)) {
        // An id is pending only when its timer has started.
        m_pendingBalloon = next->id;
    }
}

void CTonletDlg::CheckTimedAds()
{
    m_pendingAd.reset();
    // Each ad waits up to Random(240) extra seconds past its due time.
    if (const auto next = m_parts.service.NextTimedAd(); next && StartWait(kTimerAd, next->seconds + Random(240))) {
        m_pendingAd = next->id;
    }
}

void CTonletDlg::CheckKeywords()
{
    const auto keyword = m_parts.service.CheckKeywords();
    if (!keyword) {
        return;
    }
    // A current keyword replaces the one OnSearch compares against. The timer is set for the next
    // check either way.
    if (keyword->current) {
        g_descriptor.Set("search.keyword", keyword->keyword);
        g_descriptor.Set("search.keyurl", keyword->address);
        ShowSearchHint();
    }
    StartWait(kTimerKeyword, keyword->seconds);
}

void CTonletDlg::StartListeningCount()
{
    StopTimer(kTimerListening);
    // Start takes the time in seconds and returns how many seconds until the report.
    const std::uint32_t seconds = m_listening.Start(g_platform->clock->NowMs() / 1000);
    StartTimer(kTimerListening, seconds * 1000);
}

void CTonletDlg::StopListeningCount()
{
    StopTimer(kTimerListening);
    m_listening.Stop(g_platform->clock->NowMs() / 1000);
}
