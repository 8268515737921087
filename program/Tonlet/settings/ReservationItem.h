#pragma once

#include <string>

// A programme reserved for automatic playing.
struct ReservationItem {
    std::string channel;    // "LarkFM" or "PulseFM"
    int dayKind = 0;        // 0 weekday list, 1 weekend list
    std::string programId;

    bool operator==(const ReservationItem&) const = default;
};
