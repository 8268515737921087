#pragma once

#include <chrono>

namespace obk {

// One member's allowance of chat lines: a burst of lines at once, then one more each interval. A line that finds
// the allowance spent is dropped, so a flooding client slows only itself.
class FloodGate {
public:
    using Clock = std::chrono::steady_clock;

    struct Rate {
        // A new line is allowed each interval.
        std::chrono::milliseconds interval {1000};
        // Lines allowed back to back after a quiet time.
        int burst = 3;
    };

    FloodGate(Rate rate, Clock::time_point now);

    // True, taking one line from the allowance, when a line may go out now.
    bool Take(Clock::time_point now);

private:
    Rate m_rate;
    // The allowance is full from this time on; each line taken moves it one interval later.
    Clock::time_point m_fullAt;
};

}  // namespace obk
