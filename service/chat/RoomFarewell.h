#pragma once

#include "Lib/socket/CApiPlexerItem.h"

namespace obk {

// The order, handed to a room server's plexer thread at shutdown, to say MtClose to every link and close it. The
// plexer releases it exactly once, delivered or not.
class RoomFarewell : public CApiPlexerItem {
public:
    explicit RoomFarewell(int clientId) : m_clientId(clientId) {}

    int GetDestClient() const override { return m_clientId; }
    void Release() override { delete this; }

private:
    ~RoomFarewell() override = default;

    int m_clientId;
};

}  // namespace obk
