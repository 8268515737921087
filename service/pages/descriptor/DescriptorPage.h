#pragma once

#include <string>

#include "service/server/AnswerText.h"
#include "service/server/ServiceAddresses.h"

namespace obk {

class RouteTable;

// The service descriptor: the one page the client's address is built in for. It hands the client every other
// address (all of them pointing back at this service) and its tuning values, one "tonlet.<key>=<value>" line
// per key.
class DescriptorPage {
public:
    static constexpr const char* kPath = "/tonlet/descriptor.txt";

    DescriptorPage(const ServiceAddresses& addresses, const std::string& offerVersion, bool peerStreams);

    void AddRoutes(RouteTable& routes) const;

private:
    AnswerText m_descriptor;
};

}  // namespace obk
