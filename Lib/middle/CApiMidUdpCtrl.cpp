/*
 * Forwards a UDP control's operations to the module. Outgoing data is packed into one CApiSerial,
 * with the destination record or records first and then the datagram as a memory block.
 * Registrations coming back are decoded by TakeRegistration from a fixed enRegSize buffer. Outputs
 * are reset to a default CApiSockUni before any call, so a failure leaves them at that value.
 */
#include "Lib/middle/CApiMidUdpCtrl.h"

#include <cstdint>

#include "Lib/common/CApiSockUni.h"
#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidUdpSource.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

namespace {

// Reads the registration the module wrote when it answered 1; anything else leaves -1/-1.
int TakeRegistration(int nResult, const std::vector<std::uint8_t>& vecReg, std::int32_t nLength, CApiSockUni& clsReg)
{
    // Rejects a zero answer, or a length outside 1..buffer size, before decoding. For example,
    // nLength 0 or 1025 with the 1024-byte buffer answers 0.
    if (nResult == 0 || nLength <= 0 || nLength > static_cast<std::int32_t>(vecReg.size())) {
        return 0;
    }
    CApiSerial clsRecord;
    clsRecord.SetBuffer(vecReg.data(), nLength);
    clsRecord.ReadObj(clsReg);
    if (clsRecord.IsError()) {
        // A record cut short resets clsReg, so the caller never gets a half-read registration.
        clsReg = CApiSockUni();
        return 0;
    }
    return nResult;
}

}  // namespace

bool CApiMidUdpCtrl::HasHandle() const
{
    return API_ASSERT(m_hUdpCtrl != NULL);
}

void CApiMidUdpCtrl::SendOne(CApiMidUdpSource& clsTo, const CApiSerial& clsData)
{
    if (!HasHandle()) {
        return;
    }
    CApiSerial clsBytes;
    // Layout: the clsTo record, then the datagram written as one memory block.
    clsBytes.WriteObj(clsTo).WriteMem(clsData);
    g_moduleExports.Udp_SendOne(m_hUdpCtrl, clsBytes.GetData(), clsBytes.GetSize());
}

void CApiMidUdpCtrl::SendMany(std::vector<CApiMidUdpSource>& vecTo, const CApiSerial& clsData)
{
    if (!HasHandle()) {
        return;
    }
    CApiSerial clsList;
    // Layout: an int32 count, then one record per address, all wrapped as a single block and
    // followed by the data block. For example, two addresses write count 2 and then two records.
    clsList.WriteInt(static_cast<std::int32_t>(vecTo.size()));
    for (CApiMidUdpSource& clsTo : vecTo) {
        clsList.WriteObj(clsTo);
    }
    CApiSerial clsBytes;
    clsBytes.WriteMem(clsList).WriteMem(clsData);
    g_moduleExports.Udp_SendMany(m_hUdpCtrl, clsBytes.GetData(), clsBytes.GetSize());
}

int CApiMidUdpCtrl::BlockConnectAttach(int hSock, CApiSockUni& clsReg)
{
    clsReg = CApiSockUni();
    if (!HasHandle()) {
        return 0;
    }
    std::vector<std::uint8_t> vecReg(enRegSize, 0);
    // The capacity goes in through nLength; the module's written length comes back through it.
    std::int32_t nLength = enRegSize;
    const int nResult = g_moduleExports.Udp_BlockConnectAttach(m_hUdpCtrl, hSock, vecReg.data(), &nLength);
    return TakeRegistration(nResult, vecReg, nLength, clsReg);
}

int CApiMidUdpCtrl::IsAliveSock()
{
    return HasHandle() ? g_moduleExports.Udp_IsAliveSock(m_hUdpCtrl) : 0;
}

void CApiMidUdpCtrl::SetLive(CApiSerialObj& clsMcastParam)
{
    if (!HasHandle()) {
        return;
    }
    CApiSerial clsParam;
    clsParam.WriteObj(clsMcastParam);
    g_moduleExports.Udp_SetLive(m_hUdpCtrl, clsParam.GetData(), clsParam.GetSize());
}

int CApiMidUdpCtrl::SetClose()
{
    return HasHandle() ? g_moduleExports.Udp_SetClose(m_hUdpCtrl) : 0;
}

int CApiMidUdpCtrl::GetOneStubHandle(CApiSockUni& clsReg)
{
    clsReg = CApiSockUni();
    if (!HasHandle()) {
        return 0;
    }
    std::vector<std::uint8_t> vecReg(enRegSize, 0);
    std::int32_t nLength = enRegSize;
    const int nResult = g_moduleExports.Udp_GetOneStubHandle(m_hUdpCtrl, vecReg.data(), &nLength);
    return TakeRegistration(nResult, vecReg, nLength, clsReg);
}
