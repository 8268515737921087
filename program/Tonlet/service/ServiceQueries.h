#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The service's lists, the server clock and the service's pages, as the main window asks for them.
class ServiceQueries {
public:
    struct DueEntry {
        std::string id;
        std::int64_t seconds = 0;
    };
    // The keyword of the schedule that is current now, with the seconds until it ends; otherwise the seconds
    // until the next one starts.
    struct Keyword {
        bool current = false;
        std::string keyword;
        std::string address;
        std::int64_t seconds = 0;
    };

    virtual ~ServiceQueries() = default;

    virtual void FetchBroadcastPlan() = 0;
    virtual void FetchMyPrograms() = 0;
    virtual void FetchChatLists() = 0;
    virtual void FetchTabMenuSchedule() = 0;
    // Keeps the server clock; the answer is the server time as "YYYYMMDDhhmmss", empty while unknown.
    virtual std::string ClockTick() = 0;
    // True when the list could be fetched; the next due entry then gives the id and the seconds until it.
    virtual bool FetchBalloons() = 0;
    virtual bool FetchTimedAds() = 0;
    virtual bool FetchKeywordSchedule() = 0;
    virtual bool FetchLoginAds() = 0;
    virtual std::optional<DueEntry> NextBalloon() = 0;
    virtual std::optional<DueEntry> NextTimedAd() = 0;
    virtual std::optional<Keyword> CheckKeywords() = 0;
    // The tab link due now: empty when none is.
    virtual std::string ScheduledTabLink() = 0;
    virtual bool HasBroadcastPlan() const = 0;
    // The programme on air of a channel has its visible radio on; nothing when the channel has no programme.
    virtual std::optional<bool> VisibleRadioOnAir(const std::string& channel) = 0;
    // Opens a page in the desktop's browser, with the listener's session when the page is the service's.
    virtual void OpenInBrowser(const std::string& address, const std::string& target) = 0;
};
