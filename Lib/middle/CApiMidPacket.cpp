/*
 * Reserves header room before any body is written; Finish fills it in.
 */
#include "Lib/middle/CApiMidPacket.h"

#include "Lib/common/CApiSockHead.h"

CApiMidPacket::CApiMidPacket()
{
    m_clsPacket.ReserveHead(CApiSockHead::enHeadSize);
}

bool CApiMidPacket::Finish(std::uint16_t uType, std::int32_t nUser)
{
    return CApiSockHead::FinishPacket(m_clsPacket, uType, nUser, false);
}
