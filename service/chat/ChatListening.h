#pragma once

#include <chrono>
#include <string>

#include "Lib/common/CApiTcpSetting.h"

class CApiBaseMplexer;

namespace obk {

// What the chat servers share about listening on their plexers: the socket manager's setting, the port the
// listener got, and how often links that never log in are looked for.
class ChatListening {
public:
    struct Limits {
        // A larger packet ends its connection.
        int mostPacketBytes = 16 * 1024;
        // A client that stops reading cannot make what is sent to it pile up without end.
        int mostQueuedBytes = 1024 * 1024;
    };

    static CApiTcpSetting Setting(const std::string& host, int port, const char* managerName, Limits limits);
    // The port of the plexer's listener, or 0 when it has none.
    static int BoundPort(const CApiBaseMplexer& plexer);
    // A quarter of the login limit, so a silent client goes within a quarter past it, kept between the plexer's
    // clock grain and a second.
    static int SweepInterval(std::chrono::milliseconds loginLimit);
};

}  // namespace obk
