/*
 * Orders are built only through the two factories, on the heap, since the destructor is private
 * and Release deletes; a CloseAll carries an empty id and packet.
 */
#include "service/chat/NotifyOrder.h"

namespace obk {

NotifyOrder::NotifyOrder(int clientId, Kind kind, std::string userId, std::vector<unsigned char> packet)
    : m_clientId(clientId), m_kind(kind), m_userId(std::move(userId)), m_packet(std::move(packet))
{
}

NotifyOrder* NotifyOrder::Push(int clientId, std::string userId, std::vector<unsigned char> packet)
{
    return new NotifyOrder(clientId, Kind::Push, std::move(userId), std::move(packet));
}

NotifyOrder* NotifyOrder::CloseAll(int clientId)
{
    return new NotifyOrder(clientId, Kind::CloseAll, {}, {});
}

}  // namespace obk
