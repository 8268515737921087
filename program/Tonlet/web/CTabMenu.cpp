/*
 * Keeps the service's tab page in a hidden web view that reports to a message window of its own.
 * LoadPage builds the address with a random value, the menu id and the selected skin, navigates,
 * and schedules the next daily reload. A foreign title starts up to kRetries reloads one second
 * apart. Tab links from the page are passed on to the side panel, and highlight requests call the
 * page's highlightTab function.
 */
#include "program/Tonlet/web/CTabMenu.h"

#include <ctime>

#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/web/MessageWindow.h"
#include "program/Tonlet/web/TabMenuReload.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

constexpr int kReloadSpread = 600;

int SecondOfDay(std::time_t now)
{
    // Uses local time: 13:05:20 gives 47120.
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

CTabMenu::~CTabMenu() = default;

bool CTabMenu::Create(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    // The message window comes first because the view reports to its handle. When the view fails,
    // both are released and Handle() returns 0.
    m_window = CreateMessageWindow(sidePanel, "TabMenu", *this);
    if (!m_window) {
        return false;
    }
    m_sidePanel = sidePanel;
    m_panel = std::make_unique<CWebPanel>("BoardWeb");
    m_panel->SetTitleCheck(true);
    platform::WebViewOptions options;
    options.visible = false;
    if (!m_panel->Create(sidePanel, bounds, m_window->Handle(), options)) {
        m_panel.reset();
        m_window.reset();
        return false;
    }
    return true;
}

void CTabMenu::Place(const platform::Rect& bounds)
{
    if (m_panel) {
        m_panel->Place(bounds);
    }
}

void CTabMenu::LoadPage(const std::string& menuId)
{
    const std::string& page = g_descriptor.Get("tabmenupageurl");
    if (page.empty() || !m_panel) {
        return;
    }
    m_address = page + (page.find('?') == std::string::npos ? "?" : "&") +
                "rvalue=" + std::to_string(g_platform->random->Next(1000));
    if (!menuId.empty()) {
        m_address += "&tabid=" + FormEncode(menuId);
    }
    m_address += "&skinid=" + FormEncode(g_settings.m_selectedSkinId);
    // A new load gets its own full count of retries.
    m_retries = 0;
    Navigate();
    ScheduleReload();
}

void CTabMenu::Navigate()
{
    // Any pending retry is dropped so that it cannot follow this load.
    g_platform->loop->KillTimer(Handle(), kTimerRetry);
    m_panel->Navigate(m_address);
}

void CTabMenu::ScheduleReload()
{
    const int spread = static_cast<int>(g_platform->random->Next(kReloadSpread));
    // The delay from SecondsUntilTabMenuReload is converted to milliseconds for the timer.
    const std::int64_t seconds = SecondsUntilTabMenuReload(SecondOfDay(g_serverClock.Now()), spread);
    g_platform->loop->SetTimer(Handle(), kTimerReload, static_cast<std::uint32_t>(seconds * 1000));
}

void CTabMenu::Highlight(int item)
{
    // The item is recorded even when it is unknown or the page is not there.
    m_highlighted = item;
    const TabMenuItems::Item* found = g_tabMenuItems.Find(item);
    if (found != nullptr && m_panel && m_panel->Web() != nullptr) {
        m_panel->Web()->View()->CallPageFunction("highlightTab", {found->name});
    }
}

platform::LResult CTabMenu::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    switch (msg) {
    case webmsg::kNavigated:
        m_panel->Show(true);
        return 0;
    case webmsg::kTitleChecked:
        // wParam 1 means the title lacked "OBK". After kRetries such titles, the retries stop
        // until the next load.
        if (wParam == 1 && m_retries < kRetries) {
            ++m_retries;
            g_platform->loop->SetTimer(Handle(), kTimerRetry, kRetryMs);
        }
        return 0;
    case webmsg::kHighlightTab:
        Highlight(static_cast<int>(wParam));
        return 0;
    case webmsg::kTabMutable:
    case webmsg::kTabMeadow:
    case webmsg::kTabWeblink:
        g_platform->loop->PostMessage(m_sidePanel, msg, wParam, lParam);
        return 0;
    case platform::kMsgTimer:
        if (wParam == kTimerRetry) {
            Navigate();
        } else if (wParam == kTimerReload) {
            m_retries = 0;
            Navigate();
            ScheduleReload();
        }
        return 0;
    default:
        return 0;
    }
}
