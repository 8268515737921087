#pragma once

#include <span>

namespace obk {

// The listeners every store starts with, so that a fresh stand-in can be logged into at once. Demo data only:
// the one place in the service where a password is written down.
class DemoMembers {
public:
    struct Member {
        const char* userId;
        const char* displayName;  // UTF-8, as the store keeps every text
        const char* password;
    };

    static std::span<const Member> All();
};

}  // namespace obk
