#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct RelayOptions {
    // The newest bytes of the stream kept for the player; a player further behind skips forward.
    std::size_t ringBytes = 512 * 1024;
    // How far behind the newest byte a player starts, so that it can fill its buffer at once.
    std::size_t joinBacklogBytes = 16 * 1024;
    // Players served at the same time; one more is answered 503.
    int maxReaders = 4;
    long connectTimeoutMs = 5000;
    // Seconds without a byte from the source after which it counts as dead.
    long stallSeconds = 8;
    // Certificate authorities trusted for https sources in place of the system's, when not empty.
    std::string caFile;
};

}  // namespace platform
