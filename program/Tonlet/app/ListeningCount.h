#pragma once

#include <cstdint>
#include <optional>

// Play time counted across stops and channel changes, so that a listening report follows every two hours of
// listening. Times are seconds of a monotonic clock.
class ListeningCount {
public:
    static constexpr std::uint32_t kReportSeconds = 7200;

    // A play started; the answer is the seconds until the report is due (at least 1).
    std::uint32_t Start(std::uint64_t now);
    void Stop(std::uint64_t now);
    // The report went out: counting starts again from nothing.
    void Reset();

    bool IsCounting() const { return m_startedAt.has_value(); }
    std::uint64_t Counted() const { return m_counted; }

private:
    void AddRunningTime(std::uint64_t now);

    std::optional<std::uint64_t> m_startedAt;
    std::uint64_t m_counted = 0;
};
