#pragma once

#include <string>

namespace platform {

// Creates every missing folder of the path with access for this user only, then makes sure the last one is
// a folder of this user that nobody else may enter (narrowing its mode when it was wider).
bool MakePrivateDir(const std::string& path);

}  // namespace platform
