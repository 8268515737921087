#pragma once

#include <string>
#include <string_view>

namespace obk {

// The time the service tells clients, as the stamp "YYYYMMDDhhmmss" of local time. A pinned stamp lets a test
// give the client a known time.
class ServerClock {
public:
    explicit ServerClock(std::string pinned) : m_pinned(std::move(pinned)) {}

    std::string Now() const;
    // The machine's local time, whatever is pinned: for records of when things happened.
    static std::string LocalNow();
    static bool IsStamp(std::string_view text);

private:
    std::string m_pinned;
};

}  // namespace obk
