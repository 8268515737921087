#pragma once

#include <span>

#include "service/store/MemberStanding.h"

namespace obk {

// The listeners every store starts with, so that a fresh stand-in can be logged into at once and every answer of
// the login can be seen. Demo data only: the one place in the service where a password is written down.
class DemoMembers {
public:
    struct Member {
        const char* userId;
        const char* displayName;  // UTF-8, as the store keeps every text
        const char* password;
        MemberStanding standing;
        bool agreedToTerms;
        int kiwis;
        int newMemos;
        std::span<const char* const> myProgrammes;  // programme ids of the broadcast plan
        const char* note;  // UTF-8: what the member is there to show
    };

    static std::span<const Member> All();
};

}  // namespace obk
