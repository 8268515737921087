#pragma once

#include <string>
#include <vector>

#include "Lib/socket/CApiPlexerItem.h"

namespace obk {

// Work handed from any thread to the notification server's plexer thread: a packet to push to a user's live
// link, or the shutdown's farewell to every link. The plexer releases it exactly once, delivered or not.
class NotifyOrder : public CApiPlexerItem {
public:
    enum class Kind { Push, CloseAll };

    static NotifyOrder* Push(int clientId, std::string userId, std::vector<unsigned char> packet);
    static NotifyOrder* CloseAll(int clientId);

    int GetDestClient() const override { return m_clientId; }
    void Release() override { delete this; }

    Kind GetKind() const { return m_kind; }
    const std::string& UserId() const { return m_userId; }
    const std::vector<unsigned char>& Packet() const { return m_packet; }

private:
    NotifyOrder(int clientId, Kind kind, std::string userId, std::vector<unsigned char> packet);
    ~NotifyOrder() override = default;

    int m_clientId;
    Kind m_kind;
    std::string m_userId;
    std::vector<unsigned char> m_packet;
};

}  // namespace obk
