#pragma once

#include <string>

#include "platform/Platform.h"

// Tells the service's bonus page that the listener used a service (a login, two hours of listening, the viewer).
// The report carries the listener's session, so it goes only to the service's own address.
void ReportService(platform::HttpSession* session, const std::string& serviceId, const std::string& remark);
