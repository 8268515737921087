#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The service's notices that the main window's scrolling text cycles through, the channel's own first, fetched on
// the program's shared session. The list is fetched again at the first turn after the main window marks a reload
// due (every five minutes, and soon after a channel change); a list that cannot be fetched or holds no notice gives
// the broadcaster's default text with the home page as its link.
class ScrollingNotices {
public:
    struct Notice {
        std::string text;
        std::string link;

        bool operator==(const Notice&) const = default;
    };
    // The main window's timer that marks the next reload due, and how long after a reload it runs.
    static constexpr std::uint32_t kReloadTimer = 18;
    static constexpr std::uint32_t kReloadPeriodMs = 300000;
    // A notice's text has at least this many bytes; shorter lines are fillers of the list.
    static constexpr std::size_t kMinTextBytes = 6;

    // The notice list's address for a channel: its own notices are asked for by the channel's code; a channel
    // without a code gets the plain address, which the service answers with its general notices.
    static std::string AddressFor(const std::string& channel);
    // The list's notice of a line of the answer, if it is one.
    static std::optional<Notice> NoticeOf(const std::string& line);

    // Fetches the current channel's list, replacing the one held; the next notice is then the list's first. The
    // main window's reload timer restarts. Refused while a reload is running already.
    void Refresh();
    // The notice to show next, after a reload when one is due. Nothing while a call of its own is running already
    // (a nested message loop), so the caller leaves the text as it is.
    std::optional<Notice> Next();

    void MarkReloadDue() { m_reloadDue = true; }
    bool ReloadDue() const { return m_reloadDue; }
    const std::vector<Notice>& List() const { return m_notices; }

private:
    void RestartReloadTimer();
    Notice TakeNext();

    std::vector<Notice> m_notices;
    std::size_t m_cursor = 0;
    bool m_reloadDue = true;
    bool m_inRefresh = false;
    bool m_inNext = false;
};
