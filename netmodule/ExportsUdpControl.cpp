// The UDP control's exports, called on the thread of the control's plexer. Addresses arrive as source records:
// the address, the registration of a socket and an int32 -1, as a datagram event carries its sender; only the
// address is used for sending.
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiMcastParam.h"
#include "Lib/socket/CApiUdpSockCtrl.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// A registration is two int32.
constexpr std::int32_t kRegistrationBytes = 8;

CApiUdpSockCtrl* FindCtrl(void* control)
{
    return CQxHandleTable::Get().FindUdpCtrl(control);
}

CApiSerial& ReadSource(CApiSerial& clsSerial, CApiIpPort& clsAddr)
{
    CApiSockUni clsReg;
    std::int32_t nUnused = 0;
    return clsSerial.ReadObj(clsAddr).ReadObj(clsReg).ReadInt(nUnused);
}

// The registration as a record, into the client's out-buffer.
bool GiveRegistration(const CApiSockUni& clsReg, uint8_t* out, int32_t* length)
{
    CApiSockUni clsCopy = clsReg;
    CApiSerial clsRecord;
    clsRecord.WriteObj(clsCopy);
    return QxCopyRecord(clsRecord, out, length);
}

}  // namespace

void Dll_Ory_Udp_SendOne(void* control, const uint8_t* bytes, int32_t length)
{
    QxGuardVoid([&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        if (!API_ASSERT(pCtrl != NULL) || !API_ASSERT(bytes != NULL && length > 0)) {
            return;
        }
        CApiSerial clsSerial;
        clsSerial.SetBuffer(bytes, length);
        CApiIpPort clsAddr;
        CApiSerial clsData;
        ReadSource(clsSerial, clsAddr).ReadMem(clsData);
        if (API_ASSERT(!clsSerial.IsError())) {
            pCtrl->SendOne(clsAddr, clsData.GetData(), clsData.GetSize());
        }
    });
}

void Dll_Ory_Udp_SendMany(void* control, const uint8_t* bytes, int32_t length)
{
    QxGuardVoid([&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        if (!API_ASSERT(pCtrl != NULL) || !API_ASSERT(bytes != NULL && length > 0)) {
            return;
        }
        CApiSerial clsSerial;
        clsSerial.SetBuffer(bytes, length);
        CApiSerial clsList;
        CApiSerial clsData;
        clsSerial.ReadMem(clsList).ReadMem(clsData);
        clsList.Rewind();
        std::int32_t nCount = 0;
        clsList.ReadInt(nCount);
        std::vector<CApiIpPort> vecAddr;
        // A count beyond the bytes ends with the first read that finds none.
        for (std::int32_t nIndex = 0; nIndex < nCount && !clsList.IsError(); ++nIndex) {
            CApiIpPort clsAddr;
            if (!ReadSource(clsList, clsAddr).IsError()) {
                vecAddr.push_back(clsAddr);
            }
        }
        if (API_ASSERT(!clsSerial.IsError() && !clsList.IsError())) {
            pCtrl->SendMany(vecAddr, clsData.GetData(), clsData.GetSize());
        }
    });
}

int32_t Dll_Ory_Udp_BlockConnectAttach(void* control, int32_t socket, uint8_t* out, int32_t* length)
{
    return QxGuard(0, [&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        if (!API_ASSERT(pCtrl != NULL) || !API_ASSERT(out != NULL && length != NULL)) {
            return 0;
        }
        // Checked before the socket is adopted: a client told of failure keeps its socket.
        if (*length < kRegistrationBytes) {
            ApiTraceGlobal("Dll_Udp_BlockConnectAttach buffer small");
            ApiTraceGlobal("\r\n");
            return 0;
        }
        CApiSockUni clsReg;
        if (!pCtrl->AttachSocket(socket, clsReg)) {
            return 0;
        }
        return GiveRegistration(clsReg, out, length) ? 1 : 0;
    });
}

int32_t Dll_Ory_Udp_IsAliveSock(void* control)
{
    return QxGuard(0, [&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        return API_ASSERT(pCtrl != NULL) && pCtrl->IsAliveSock() ? 1 : 0;
    });
}

void Dll_Ory_Udp_SetLive(void* control, const uint8_t* mcastParam, int32_t length)
{
    QxGuardVoid([&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        CApiMcastParam clsParam;
        if (API_ASSERT(pCtrl != NULL) && QxDecodeRecord(mcastParam, length, clsParam)) {
            pCtrl->SetLive(clsParam);
        }
    });
}

int32_t Dll_Ory_Udp_SetClose(void* control)
{
    return QxGuard(0, [&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        return API_ASSERT(pCtrl != NULL) ? pCtrl->SetClose() : 0;
    });
}

int32_t Dll_Ory_Udp_GetOneStubHandle(void* control, uint8_t* out, int32_t* length)
{
    return QxGuard(0, [&] {
        CApiUdpSockCtrl* pCtrl = FindCtrl(control);
        if (!API_ASSERT(pCtrl != NULL)) {
            return 0;
        }
        // A direct control has no stub and gives the empty registration, -1/-1, which still counts as an answer.
        CApiSockUni clsReg;
        pCtrl->GetOneStubHandle(clsReg);
        return GiveRegistration(clsReg, out, length) ? 1 : 0;
    });
}
