#pragma once

#include "platform/Platform.h"

// The listener's counts of new memos and of gifts (kiwis) received, as the service last told them.
class MemberCounts {
public:
    // False when the count could not be read; the last one known then stays.
    bool QueryNewMessageCount(platform::HttpSession* session);
    bool QueryKiwiCount(platform::HttpSession* session);

    int NewMessageCount() const { return m_newMessageCount; }
    int KiwiCount() const { return m_kiwiCount; }

private:
    int m_newMessageCount = 0;
    int m_kiwiCount = 0;
};
