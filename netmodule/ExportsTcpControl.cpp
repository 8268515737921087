// The TCP control's exports, called on the thread of the control's plexer. A connection handle is checked by the
// control itself.
#include <unistd.h>

#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiString.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// TCP controls are found only after Dll_Ory_Proxy_AddTcpSockEvent has registered them. Any other
// pointer yields null.
CApiTcpSockCtrl* FindCtrl(void* control)
{
    return CQxHandleTable::Get().FindTcpCtrl(control);
}

}  // namespace

int32_t Dll_Ory_CtrlGetPeerName(void* control, void* connection, char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        CApiString strIp;
        // A control that can't name the peer answers 0 before any copy is attempted.
        if (!API_ASSERT(pCtrl != NULL) || !pCtrl->GetPeerName(connection, strIp)) {
            return 0;
        }
        return QxCopyIfShorter(strIp.View(), buffer, size);
    });
}

void* Dll_Ory_CtrlBlockingConnectAttach(void* control, void* link, int32_t socket, const uint8_t* linkParam,
                                        int32_t length)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        CApiLinkParam clsParam;
        // The link parameters are decoded before the control sees the socket. A bad record is
        // therefore refused while the socket is still this export's to close.
        if (!API_ASSERT(pCtrl != NULL) || !QxDecodeRecord(linkParam, length, clsParam)) {
            // The socket was handed over with the call: the control would close it on its own failure too.
            if (socket >= 0) {
                close(socket);
            }
            return nullptr;
        }
        return pCtrl->AttachConnected(link, socket, clsParam);
    });
}

void* Dll_Ory_CtrlConnect(void* control, void* link, const char* ip, int32_t port, const uint8_t* linkParam,
                          int32_t length)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        CApiLinkParam clsParam;
        // The IP text is required here. Unlike the attach export, a refusal has no socket to
        // release.
        if (!API_ASSERT(pCtrl != NULL) || !API_ASSERT(ip != NULL) || !QxDecodeRecord(linkParam, length, clsParam)) {
            return nullptr;
        }
        return pCtrl->Connect(link, ip, port, clsParam);
    });
}

int32_t Dll_Ory_CtrlCloseSock(void* control, void* connection)
{
    return QxGuard(0, [&] {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        // The connection handle is checked by the control. This layer only resolves the control.
        return API_ASSERT(pCtrl != NULL) ? pCtrl->CloseSock(connection) : 0;
    });
}

int32_t Dll_Ory_CtrlShutdown(void* control, void* connection)
{
    return QxGuard(0, [&] {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        return API_ASSERT(pCtrl != NULL) ? pCtrl->Shutdown(connection) : 0;
    });
}

// The control copies the packet into the connection's queue before it returns, so the client's buffer is free
// again at once.
void Dll_Ory_CtrlSendOne(void* control, void* connection, const uint8_t* packet, int32_t length, int32_t queueOnly)
{
    QxGuardVoid([&] {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        // A null packet or a length of 0 or less is refused. Any nonzero queueOnly counts as true;
        // for example, 2 behaves like 1.
        if (API_ASSERT(pCtrl != NULL) && API_ASSERT(packet != NULL && length > 0)) {
            pCtrl->SendOne(connection, packet, length, queueOnly != 0);
        }
    });
}

void Dll_Ory_CtrlSendMany(void* control, void* const* connections, int32_t count, const uint8_t* packet,
                          int32_t length, int32_t queueOnly)
{
    QxGuardVoid([&] {
        CApiTcpSockCtrl* pCtrl = FindCtrl(control);
        if (API_ASSERT(pCtrl != NULL) && API_ASSERT(packet != NULL && length > 0)) {
            // The connections array and count reach the control unchecked here; only the packet is
            // validated at this layer.
            pCtrl->SendMany(connections, count, packet, length, queueOnly != 0);
        }
    });
}
