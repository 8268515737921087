#pragma once

#include "platform/SystemInfo.h"

namespace platform {

// The running kernel's version, as far as its release text tells it.
OsVersion ReadOsVersion();

}  // namespace platform
