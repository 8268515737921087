#pragma once

#include <functional>
#include <string>
#include <vector>

#include "netmodule/contract/QxNetModule10.h"

// The network module's exports as the program binds them by name at run time: one pointer each, null until bound.
struct ApiModuleExports {
    decltype(&::Dll_Ory_Proxy_AddOneProxyInst) Proxy_AddOneProxyInst = nullptr;
    decltype(&::Dll_Ory_Proxy_AddTcpSetting) Proxy_AddTcpSetting = nullptr;
    decltype(&::Dll_Ory_Proxy_AddUdpSetting) Proxy_AddUdpSetting = nullptr;
    decltype(&::Dll_Ory_Proxy_AddProxyTable) Proxy_AddProxyTable = nullptr;
    decltype(&::Dll_Ory_Proxy_AddTcpSockEvent) Proxy_AddTcpSockEvent = nullptr;
    decltype(&::Dll_Ory_Proxy_AddUdpSockEvent) Proxy_AddUdpSockEvent = nullptr;
    decltype(&::Dll_Ory_Proxy_StartMain) Proxy_StartMain = nullptr;
    decltype(&::Dll_Ory_Proxy_TraceSize) Proxy_TraceSize = nullptr;
    decltype(&::Dll_Ory_Proxy_OnStartProxyThread) Proxy_OnStartProxyThread = nullptr;
    decltype(&::Dll_Ory_Proxy_OnStartStubThread) Proxy_OnStartStubThread = nullptr;
    decltype(&::Dll_Ory_CreateMainInstance) CreateMainInstance = nullptr;
    decltype(&::Dll_Ory_BaseInstPostMessage) BaseInstPostMessage = nullptr;
    decltype(&::Dll_Ory_BaseInstInit) BaseInstInit = nullptr;
    decltype(&::Dll_Ory_BaseInstTraceSize) BaseInstTraceSize = nullptr;
    decltype(&::Dll_Ory_DeleteMainInstance) DeleteMainInstance = nullptr;
    decltype(&::Dll_Ory_BaseInstBroadMessage) BaseInstBroadMessage = nullptr;
    decltype(&::Dll_Ory_BaseInstPostFirstPlexer) BaseInstPostFirstPlexer = nullptr;
    decltype(&::Dll_Ory_BaseInstPostNextPlexer) BaseInstPostNextPlexer = nullptr;
    decltype(&::Dll_Ory_BaseInstPostOneMess) BaseInstPostOneMess = nullptr;
    decltype(&::Dll_Ory_BaseInstClosePlexer) BaseInstClosePlexer = nullptr;
    decltype(&::Dll_Ory_BaseInstSaveLogToFile) BaseInstSaveLogToFile = nullptr;
    decltype(&::Dll_Ory_BaseInstCloseAll) BaseInstCloseAll = nullptr;
    decltype(&::Dll_Ory_MainInstGetSetUpInfo) MainInstGetSetUpInfo = nullptr;
    decltype(&::Dll_Ory_MainInstGetProxyInst) MainInstGetProxyInst = nullptr;
    decltype(&::Dll_Ory_MainInstBlockModeCanGoOn) MainInstBlockModeCanGoOn = nullptr;
    decltype(&::Dll_Ory_CreateSockPairNonBlocking) CreateSockPairNonBlocking = nullptr;
    decltype(&::Dll_Ory_BlockingIoCreate) BlockingIoCreate = nullptr;
    decltype(&::Dll_Ory_BlockingIoDelete) BlockingIoDelete = nullptr;
    decltype(&::Dll_Ory_DoBlockingConnect) DoBlockingConnect = nullptr;
    decltype(&::Dll_Ory_DoBlockConnectWriteRead) DoBlockConnectWriteRead = nullptr;
    decltype(&::Dll_Ory_MevRegGarbageToPlexer) MevRegGarbageToPlexer = nullptr;
    decltype(&::Dll_Ory_MevBaseGetPlexerID) MevBaseGetPlexerID = nullptr;
    decltype(&::Dll_Ory_MevBaseSetTimer) MevBaseSetTimer = nullptr;
    decltype(&::Dll_Ory_MevBaseKillTimer) MevBaseKillTimer = nullptr;
    decltype(&::Dll_Ory_CtrlGetPeerName) CtrlGetPeerName = nullptr;
    decltype(&::Dll_Ory_CtrlBlockingConnectAttach) CtrlBlockingConnectAttach = nullptr;
    decltype(&::Dll_Ory_CtrlConnect) CtrlConnect = nullptr;
    decltype(&::Dll_Ory_CtrlCloseSock) CtrlCloseSock = nullptr;
    decltype(&::Dll_Ory_CtrlShutdown) CtrlShutdown = nullptr;
    decltype(&::Dll_Ory_CtrlSendOne) CtrlSendOne = nullptr;
    decltype(&::Dll_Ory_CtrlSendMany) CtrlSendMany = nullptr;
    decltype(&::Dll_Ory_Udp_SendOne) Udp_SendOne = nullptr;
    decltype(&::Dll_Ory_Udp_SendMany) Udp_SendMany = nullptr;
    decltype(&::Dll_Ory_Udp_BlockConnectAttach) Udp_BlockConnectAttach = nullptr;
    decltype(&::Dll_Ory_Udp_IsAliveSock) Udp_IsAliveSock = nullptr;
    decltype(&::Dll_Ory_Udp_SetLive) Udp_SetLive = nullptr;
    decltype(&::Dll_Ory_Udp_SetClose) Udp_SetClose = nullptr;
    decltype(&::Dll_Ory_Udp_GetOneStubHandle) Udp_GetOneStubHandle = nullptr;
    decltype(&::Dll_Ory_Zip_DataZip) Zip_DataZip = nullptr;
    decltype(&::Dll_Ory_Zip_DataUnZip) Zip_DataUnZip = nullptr;
    decltype(&::Dll_Ory_TraceMemory) TraceMemory = nullptr;
    decltype(&::Dll_Ory_TraceCompileOption) TraceCompileOption = nullptr;
    decltype(&::Dll_Ory_TraceGlobal) TraceGlobal = nullptr;
    decltype(&::Dll_Ory_ApiGetOneSerialInt) ApiGetOneSerialInt = nullptr;
    decltype(&::Dll_Ory_ApiGetOneSerial) ApiGetOneSerial = nullptr;
    decltype(&::Dll_Ory_SetupFile_Lock) SetupFile_Lock = nullptr;
    decltype(&::Dll_Ory_SetupFile_UnLock) SetupFile_UnLock = nullptr;
    decltype(&::Dll_Ory_SetupFile_SetFileName) SetupFile_SetFileName = nullptr;
    decltype(&::Dll_Ory_SetupFile_DeleteAll) SetupFile_DeleteAll = nullptr;
    decltype(&::Dll_Ory_SetupFile_ReloadFile) SetupFile_ReloadFile = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetIntVal) SetupFile_GetIntVal = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetStringVal) SetupFile_GetStringVal = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetMany) SetupFile_GetMany = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetIntNoLock) SetupFile_GetIntNoLock = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetStringNoLock) SetupFile_GetStringNoLock = nullptr;
    decltype(&::Dll_Ory_SetupFile_GetRawData) SetupFile_GetRawData = nullptr;
    decltype(&::Dll_Ory_SetupFile_SaveRawData) SetupFile_SaveRawData = nullptr;
};

// The exports of the module bound last; all null while none is.
extern ApiModuleExports g_moduleExports;

// Finds an export of a loaded module by name; nullptr when it has none.
using ApiExportLookup = std::function<void*(const char* pName)>;

// Binds every export in a fixed order through the lookup: 1 when all are bound; 0 when one is missing (the first
// missing one ends the binding, the table stays partly filled until UnbindModule).
int BindExports(const ApiExportLookup& lookup);
// Loads the module from the path given with the system loader and binds it; 0 also when it cannot be loaded.
int BindModule(const char* pModulePath);
// Unloads a module BindModule loaded and clears the table; 1.
int UnbindModule();
// Every export's name, in the binding order.
std::vector<std::string> GetExportNames();
// The name of the export the last binding stopped at, or empty.
const char* GetMissingExport();
