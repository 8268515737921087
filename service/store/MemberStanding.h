#pragma once

namespace obk {

// Whether a member may log in, as the member service tells the client.
enum class MemberStanding {
    Active,
    Blacklisted,  // locked by the broadcaster
    Seceding,     // asked to leave; the account waits for its removal
};

}  // namespace obk
