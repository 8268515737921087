#pragma once

#include "platform/Platform.h"
#include "program/Tonlet/service/ServiceQueries.h"

// The service's lists and clock kept in the program state, fetched with the shared session.
class ServiceQueryClient : public ServiceQueries {
public:
    // Pages open with the desktop's URL opener; without one they do not open.
    explicit ServiceQueryClient(platform::UrlOpener* urlOpener) : m_urlOpener(urlOpener) {}

    void FetchBroadcastPlan() override;
    void FetchMyPrograms() override;
    void FetchChatLists() override;
    void FetchTabMenuSchedule() override;
    std::string ClockTick() override;
    bool FetchBalloons() override;
    bool FetchTimedAds() override;
    bool FetchKeywordSchedule() override;
    bool FetchLoginAds() override;
    std::optional<DueEntry> NextBalloon() override;
    std::optional<DueEntry> NextTimedAd() override;
    std::optional<Keyword> CheckKeywords() override;
    std::string ScheduledTabLink() override;
    bool HasBroadcastPlan() const override;
    std::optional<bool> VisibleRadioOnAir(const std::string& channel) override;
    void OpenInBrowser(const std::string& address, const std::string& target) override;

private:
    platform::UrlOpener* m_urlOpener;
};
