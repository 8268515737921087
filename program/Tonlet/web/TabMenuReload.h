#pragma once

#include <cstdint>

// When the tab menu's page loads again: at the next of the day's times 08:00, 11:50 and 19:00 (after 19:00 the
// next day's 08:00), plus the random seconds given (0-599), and never sooner than a minute from now.
std::int64_t SecondsUntilTabMenuReload(int secondOfDay, int randomSeconds);
