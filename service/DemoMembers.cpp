/*
 * Holds the fixed list of demo listeners and hands it out as a read-only span.
 */
#include "service/DemoMembers.h"

namespace obk {

namespace {

constexpr DemoMembers::Member kMembers[] = {
    {"demo", "데모청취자", "demo1234"},
};

}  // namespace

std::span<const DemoMembers::Member> DemoMembers::All()
{
    return kMembers;
}

}  // namespace obk
