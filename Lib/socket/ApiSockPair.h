#pragma once

// Two connected stream sockets, both non-blocking and close-on-exec, used as a wake-up channel between threads.
// They are a Unix socket pair: nothing outside the process can connect to it, unlike a loopback listener. On
// failure both handles are -1 (traced "CreateSockPair"). The caller closes both.
[[nodiscard]] bool CreateSockPair(int& hFirst, int& hSecond);
