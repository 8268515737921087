/*
 * Builds the notice list's address from the descriptor and the channel's code. Refresh fetches the
 * lines, keeps those that parse as notices, replaces the list, resets the cursor and the reload
 * flag, and restarts the reload timer. Next reloads first when a reload is due, then hands out the
 * notices in a cycle. Separate reentry flags turn away nested calls of each method.
 */
#include "program/Tonlet/popups/ScrollingNotices.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ReentryGuard.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr int kMaxFields = 20;

// The codes by which the service knows the channels that have notices of their own.
const char* ChannelCode(const std::string& channel)
{
    if (channel == "LarkFM") {
        return "L";
    }
    if (channel == "PulseFM") {
        return "P";
    }
    if (channel == "OBKTV") {
        return "T";
    }
    return nullptr;
}

}  // namespace

std::string ScrollingNotices::AddressFor(const std::string& channel)
{
    std::string address = g_descriptor.Get("noticeurl");
    if (const char* code = ChannelCode(channel)) {
        address += std::string("?channel=") + code;
    }
    return address;
}

std::optional<ScrollingNotices::Notice> ScrollingNotices::NoticeOf(const std::string& line)
{
    std::vector<std::string> fields;
    // A line needs at least two fields, text and link, and text of at least kMinTextBytes bytes; a
    // line of "abc|x" is dropped.
    if (SplitFields(line, fields, kMaxFields) < 2 || fields[0].size() < kMinTextBytes) {
        return std::nullopt;
    }
    return Notice{fields[0], fields[1]};
}

void ScrollingNotices::Refresh()
{
    const ReentryGuard guard(m_inRefresh);
    if (!guard.Entered()) {
        return;
    }
    if (g_hwndMain != 0) {
        // The timer is stopped before the fetch and started again after it, so the five minutes
        // count from the end of a reload.
        g_platform->loop->KillTimer(g_hwndMain, kReloadTimer);
    }
    std::vector<Notice> notices;
    const auto keep = [&notices](const std::string& line) {
        if (std::optional<Notice> notice = NoticeOf(line)) {
            notices.push_back(std::move(*notice));
        }
    };
    const bool read = FetchAnswerLines(g_session, AddressFor(g_currentChannel), nullptr, true, keep);
    // An error page is no list: the default text shows until the next reload.
    if (!read) {
        notices.clear();
    }
    m_notices = std::move(notices);
    m_cursor = 0;
    m_reloadDue = false;
    RestartReloadTimer();
}

std::optional<ScrollingNotices::Notice> ScrollingNotices::Next()
{
    const ReentryGuard guard(m_inNext);
    if (!guard.Entered()) {
        return std::nullopt;
    }
    if (m_reloadDue) {
        Refresh();
    }
    // The flag is cleared even when Refresh was turned away by its own guard.
    m_reloadDue = false;
    return TakeNext();
}

void ScrollingNotices::RestartReloadTimer()
{
    if (g_hwndMain != 0) {
        g_platform->loop->SetTimer(g_hwndMain, kReloadTimer, kReloadPeriodMs);
    }
}

ScrollingNotices::Notice ScrollingNotices::TakeNext()
{
    if (m_notices.empty()) {
        // The default is built anew on each call, and the cursor stays untouched.
        return {g_descriptor.Get("marqueedefault"), g_descriptor.Get("mainhomeurl")};
    }
    // The cursor wraps around, so a list of three gives the order 0, 1, 2, 0, and so on.
    if (m_cursor >= m_notices.size()) {
        m_cursor = 0;
    }
    return m_notices[m_cursor++];
}
