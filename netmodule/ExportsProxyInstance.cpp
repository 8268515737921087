// The proxy instance's exports: plexers, settings, the server table and controls are declared here before the
// start; the plexers' started callbacks attach them.
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/util/ApiCommon.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// Proxy handles resolve through the same table. A null result makes each export below skip the
// proxy call and answer its failure value.
CApiProxyInstImple* FindProxy(void* proxy)
{
    return CQxHandleTable::Get().FindProxyInst(proxy);
}

}  // namespace

void* Dll_Ory_Proxy_AddOneProxyInst(void* proxy, int32_t plexerId, int32_t threaded)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        if (!API_ASSERT(pProxy != NULL)) {
            return nullptr;
        }
        // The plexer is created first and then registered under its proxy, so plexer exports
        // accept the returned pointer as a handle. If creation throws, nothing is registered and
        // the client gets nullptr.
        CApiBaseMplexer* pPlexer = pProxy->AddOneProxyInst(plexerId, threaded);
        CQxHandleTable::Get().AddPlexer(pProxy, pPlexer);
        return pPlexer;
    });
}

void Dll_Ory_Proxy_AddTcpSetting(void* proxy, int32_t plexerId, const uint8_t* setting, int32_t length,
                                 int32_t settingKey)
{
    QxGuardVoid([&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        // The setting is decoded into a local record before the proxy sees it. Null bytes, a
        // length of 0 or less, or bytes that don't hold a record make the call a no-op. An unknown
        // proxy short-circuits before decoding.
        CApiTcpSetting clsSetting;
        if (API_ASSERT(pProxy != NULL) && QxDecodeRecord(setting, length, clsSetting)) {
            pProxy->AddTcpSetting(plexerId, clsSetting, settingKey);
        }
    });
}

void Dll_Ory_Proxy_AddUdpSetting(void* proxy, int32_t plexerId, const uint8_t* setting, int32_t length,
                                 int32_t settingKey)
{
    QxGuardVoid([&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        CApiUdpSetting clsSetting;
        if (API_ASSERT(pProxy != NULL) && QxDecodeRecord(setting, length, clsSetting)) {
            pProxy->AddUdpSetting(plexerId, clsSetting, settingKey);
        }
    });
}

int32_t Dll_Ory_Proxy_AddProxyTable(void* proxy, int32_t plexerId, int32_t entryId, int32_t controlId,
                                    int32_t proxyMode, int32_t settingKey)
{
    return QxGuard(0, [&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        // The proxy's own answer passes through; 0 also stands for an unknown handle.
        return API_ASSERT(pProxy != NULL) ? pProxy->AddProxyTable(plexerId, entryId, controlId, proxyMode, settingKey)
                                          : 0;
    });
}

void* Dll_Ory_Proxy_AddTcpSockEvent(void* proxy, int32_t plexerId, int32_t controlId, void* client,
                                    int32_t useProxy, int32_t settingKey)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        if (!API_ASSERT(pProxy != NULL)) {
            return nullptr;
        }
        // The new TCP control is registered under its proxy right after creation, which lets the
        // TCP-control exports find it by this pointer.
        CApiTcpSockCtrl* pCtrl = pProxy->AddTcpSockEvent(plexerId, controlId, client, useProxy, settingKey);
        CQxHandleTable::Get().AddTcpCtrl(pProxy, pCtrl);
        return pCtrl;
    });
}

void* Dll_Ory_Proxy_AddUdpSockEvent(void* proxy, int32_t plexerId, int32_t controlId, void* client,
                                    int32_t useProxy, int32_t settingKey, int32_t extra)
{
    return QxGuard<void*>(nullptr, [&]() -> void* {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        if (!API_ASSERT(pProxy != NULL)) {
            return nullptr;
        }
        // Likewise for UDP: without this registration, the UDP-control exports could not resolve
        // the returned pointer.
        CApiUdpSockCtrl* pCtrl = pProxy->AddUdpSockEvent(plexerId, controlId, client, useProxy, settingKey, extra);
        CQxHandleTable::Get().AddUdpCtrl(pProxy, pCtrl);
        return pCtrl;
    });
}

int32_t Dll_Ory_Proxy_StartMain(void* proxy)
{
    return QxGuard(0, [&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        return API_ASSERT(pProxy != NULL) ? pProxy->StartMain() : 0;
    });
}

int32_t Dll_Ory_Proxy_TraceSize(void* proxy, int32_t plexerId, char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        if (!API_ASSERT(pProxy != NULL)) {
            return 0;
        }
        // The lambda answers whatever TraceSize answers. So a plexer with nothing to trace gives 0
        // even when no buffer was passed, where the main instance's trace would give 1.
        return QxTraceInto(buffer, size, [pProxy, plexerId](CApiString* pStr) { return pProxy->TraceSize(plexerId, pStr); });
    });
}

int32_t Dll_Ory_Proxy_OnStartProxyThread(void* proxy, int32_t plexerId)
{
    return QxGuard(0, [&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        // The proxy's answer to the started notification passes through; an unknown handle answers
        // 0.
        return API_ASSERT(pProxy != NULL) ? pProxy->OnStartProxyThread(plexerId) : 0;
    });
}

int32_t Dll_Ory_Proxy_OnStartStubThread(void* proxy, int32_t entryId)
{
    return QxGuard(0, [&] {
        CApiProxyInstImple* pProxy = FindProxy(proxy);
        return API_ASSERT(pProxy != NULL) ? pProxy->OnStartStubThread(entryId) : 0;
    });
}
