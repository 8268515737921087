/*
 * Keeps a running total of play seconds. Start and Stop each add the span since the last Start,
 * and Reset clears both the total and the start.
 */
#include "program/Tonlet/app/ListeningCount.h"

std::uint32_t ListeningCount::Start(std::uint64_t now)
{
    AddRunningTime(now);
    m_startedAt = now;
    // From 7199 counted seconds on, the answer is 1, so it is never 0. For example, 7000 counted
    // gives 200.
    if (m_counted >= kReportSeconds - 1) {
        return 1;
    }
    return static_cast<std::uint32_t>(kReportSeconds - m_counted);
}

void ListeningCount::Stop(std::uint64_t now)
{
    AddRunningTime(now);
    m_startedAt.reset();
}

void ListeningCount::Reset()
{
    m_startedAt.reset();
    m_counted = 0;
}

void ListeningCount::AddRunningTime(std::uint64_t now)
{
    // Nothing is added without a start, or when the clock has not moved forward.
    if (m_startedAt && now > *m_startedAt) {
        m_counted += now - *m_startedAt;
    }
}
