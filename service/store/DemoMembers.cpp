/*
 * A fixed table of five listeners, one for each standing and terms state the login can answer.
 * Each entry is a literal, so All hands out a view of static data that lives as long as the
 * program.
 */
#include "service/store/DemoMembers.h"

namespace obk {

namespace {

// Shared by the first two members, so both start with the same programmes in the same order.
constexpr const char* kListenerFavourites[] = {"LK102", "PS207", "LK110"};

constexpr DemoMembers::Member kMembers[] = {
    {"demo", "데모청취자", "demo1234", MemberStanding::Active, true, 12, 2, kListenerFavourites,
     "약관에 동의한 일반 회원"},
    {"mina", "미나청취자", "mina1234", MemberStanding::Active, true, 5, 0, kListenerFavourites,
     "데모 청취자와 같은 프로그램을 듣는 두 번째 회원"},
    {"newbie", "새내기청취자", "newbie1234", MemberStanding::Active, false, 0, 1, {},
     "아직 약관에 동의하지 않은 회원"},
    {"blocked", "차단된청취자", "blocked1234", MemberStanding::Blacklisted, true, 0, 0, {},
     "블랙리스트에 오른 회원"},
    {"leaving", "떠나는청취자", "leaving1234", MemberStanding::Seceding, true, 3, 0, {},
     "탈퇴를 신청한 회원"},
};

}  // namespace

std::span<const DemoMembers::Member> DemoMembers::All()
{
    return kMembers;
}

}  // namespace obk
