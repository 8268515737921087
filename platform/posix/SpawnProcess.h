#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts a program without a shell and reaps it in the background. The program is searched in $PATH only
// when searchPath is true and the name has no slash. Signal handling starts afresh in the child and it
// inherits no descriptor beyond the standard three.
std::optional<pid_t> SpawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath);

}  // namespace platform
