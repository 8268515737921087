#pragma once

#include <sys/types.h>

namespace platform {

// Collects the exit status of a child on a thread of its own, so no zombie is left whichever way it ends.
// Nobody else must wait for the child.
void ReapInBackground(pid_t child);

}  // namespace platform
