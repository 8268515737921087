/*
 * Binds the exported functions of a loaded network module by name into the global table
 * g_moduleExports. kExports pairs each export name with an instantiation of Store that converts
 * the raw address to the exact pointer type of its table member. BindExports walks that list in
 * order through any lookup, stops at the first missing name and records it in g_missingExport.
 * BindModule unloads whatever was bound before, opens the module with dlopen and passes a dlsym
 * lookup to BindExports. UnbindModule closes the handle and resets the table. The module handle,
 * the table and the missing name are file-level state shared by all these calls.
 */
#include "Lib/middle/ApiModuleBinding.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

// Every pointer starts null and stays null until BindExports stores it; it is reset by each new
// binding and by UnbindModule.
ApiModuleExports g_moduleExports;

namespace {

// POSIX guarantees that an address dlsym found converts to the function pointer it names.
template <auto Member>
void Store(ApiModuleExports& exports, void* address)
{
    using Pointer = std::remove_reference_t<decltype(exports.*Member)>;
    // exports.*Member is an lvalue reference, so Pointer strips the reference to get the member's
    // function-pointer type. One instantiation per member lets kExports hold a single plain
    // function-pointer type for all of them.
    exports.*Member = reinterpret_cast<Pointer>(address);
}

// A name to look up, and the function that stores the address found under it into its table
// member.
struct Export {
    const char* name;
    void (*store)(ApiModuleExports&, void*);
};

// In the module's binding order.
const Export kExports[] = {
    {"Dll_Ory_Proxy_AddOneProxyInst", &Store<&ApiModuleExports::Proxy_AddOneProxyInst>},
    {"Dll_Ory_Proxy_AddTcpSetting", &Store<&ApiModuleExports::Proxy_AddTcpSetting>},
    {"Dll_Ory_Proxy_AddUdpSetting", &Store<&ApiModuleExports::Proxy_AddUdpSetting>},
    {"Dll_Ory_Proxy_AddProxyTable", &Store<&ApiModuleExports::Proxy_AddProxyTable>},
    {"Dll_Ory_Proxy_AddTcpSockEvent", &Store<&ApiModuleExports::Proxy_AddTcpSockEvent>},
    {"Dll_Ory_Proxy_AddUdpSockEvent", &Store<&ApiModuleExports::Proxy_AddUdpSockEvent>},
    {"Dll_Ory_Proxy_StartMain", &Store<&ApiModuleExports::Proxy_StartMain>},
    {"Dll_Ory_Proxy_TraceSize", &Store<&ApiModuleExports::Proxy_TraceSize>},
    {"Dll_Ory_Proxy_OnStartProxyThread", &Store<&ApiModuleExports::Proxy_OnStartProxyThread>},
    {"Dll_Ory_Proxy_OnStartStubThread", &Store<&ApiModuleExports::Proxy_OnStartStubThread>},
    {"Dll_Ory_CreateMainInstance", &Store<&ApiModuleExports::CreateMainInstance>},
    {"Dll_Ory_BaseInstPostMessage", &Store<&ApiModuleExports::BaseInstPostMessage>},
    {"Dll_Ory_BaseInstInit", &Store<&ApiModuleExports::BaseInstInit>},
    {"Dll_Ory_BaseInstTraceSize", &Store<&ApiModuleExports::BaseInstTraceSize>},
    {"Dll_Ory_DeleteMainInstance", &Store<&ApiModuleExports::DeleteMainInstance>},
    {"Dll_Ory_BaseInstBroadMessage", &Store<&ApiModuleExports::BaseInstBroadMessage>},
    {"Dll_Ory_BaseInstPostFirstPlexer", &Store<&ApiModuleExports::BaseInstPostFirstPlexer>},
    {"Dll_Ory_BaseInstPostNextPlexer", &Store<&ApiModuleExports::BaseInstPostNextPlexer>},
    {"Dll_Ory_BaseInstPostOneMess", &Store<&ApiModuleExports::BaseInstPostOneMess>},
    {"Dll_Ory_BaseInstClosePlexer", &Store<&ApiModuleExports::BaseInstClosePlexer>},
    {"Dll_Ory_BaseInstSaveLogToFile", &Store<&ApiModuleExports::BaseInstSaveLogToFile>},
    {"Dll_Ory_BaseInstCloseAll", &Store<&ApiModuleExports::BaseInstCloseAll>},
    {"Dll_Ory_MainInstGetSetUpInfo", &Store<&ApiModuleExports::MainInstGetSetUpInfo>},
    {"Dll_Ory_MainInstGetProxyInst", &Store<&ApiModuleExports::MainInstGetProxyInst>},
    {"Dll_Ory_MainInstBlockModeCanGoOn", &Store<&ApiModuleExports::MainInstBlockModeCanGoOn>},
    {"Dll_Ory_CreateSockPairNonBlocking", &Store<&ApiModuleExports::CreateSockPairNonBlocking>},
    {"Dll_Ory_BlockingIoCreate", &Store<&ApiModuleExports::BlockingIoCreate>},
    {"Dll_Ory_BlockingIoDelete", &Store<&ApiModuleExports::BlockingIoDelete>},
    {"Dll_Ory_DoBlockingConnect", &Store<&ApiModuleExports::DoBlockingConnect>},
    {"Dll_Ory_DoBlockConnectWriteRead", &Store<&ApiModuleExports::DoBlockConnectWriteRead>},
    {"Dll_Ory_MevRegGarbageToPlexer", &Store<&ApiModuleExports::MevRegGarbageToPlexer>},
    {"Dll_Ory_MevBaseGetPlexerID", &Store<&ApiModuleExports::MevBaseGetPlexerID>},
    {"Dll_Ory_MevBaseSetTimer", &Store<&ApiModuleExports::MevBaseSetTimer>},
    {"Dll_Ory_MevBaseKillTimer", &Store<&ApiModuleExports::MevBaseKillTimer>},
    {"Dll_Ory_CtrlGetPeerName", &Store<&ApiModuleExports::CtrlGetPeerName>},
    {"Dll_Ory_CtrlBlockingConnectAttach", &Store<&ApiModuleExports::CtrlBlockingConnectAttach>},
    {"Dll_Ory_CtrlConnect", &Store<&ApiModuleExports::CtrlConnect>},
    {"Dll_Ory_CtrlCloseSock", &Store<&ApiModuleExports::CtrlCloseSock>},
    {"Dll_Ory_CtrlShutdown", &Store<&ApiModuleExports::CtrlShutdown>},
    {"Dll_Ory_CtrlSendOne", &Store<&ApiModuleExports::CtrlSendOne>},
    {"Dll_Ory_CtrlSendMany", &Store<&ApiModuleExports::CtrlSendMany>},
    {"Dll_Ory_Udp_SendOne", &Store<&ApiModuleExports::Udp_SendOne>},
    {"Dll_Ory_Udp_SendMany", &Store<&ApiModuleExports::Udp_SendMany>},
    {"Dll_Ory_Udp_BlockConnectAttach", &Store<&ApiModuleExports::Udp_BlockConnectAttach>},
    {"Dll_Ory_Udp_IsAliveSock", &Store<&ApiModuleExports::Udp_IsAliveSock>},
    {"Dll_Ory_Udp_SetLive", &Store<&ApiModuleExports::Udp_SetLive>},
    {"Dll_Ory_Udp_SetClose", &Store<&ApiModuleExports::Udp_SetClose>},
    {"Dll_Ory_Udp_GetOneStubHandle", &Store<&ApiModuleExports::Udp_GetOneStubHandle>},
    {"Dll_Ory_Zip_DataZip", &Store<&ApiModuleExports::Zip_DataZip>},
    {"Dll_Ory_Zip_DataUnZip", &Store<&ApiModuleExports::Zip_DataUnZip>},
    {"Dll_Ory_TraceMemory", &Store<&ApiModuleExports::TraceMemory>},
    {"Dll_Ory_TraceCompileOption", &Store<&ApiModuleExports::TraceCompileOption>},
    {"Dll_Ory_TraceGlobal", &Store<&ApiModuleExports::TraceGlobal>},
    {"Dll_Ory_ApiGetOneSerialInt", &Store<&ApiModuleExports::ApiGetOneSerialInt>},
    {"Dll_Ory_ApiGetOneSerial", &Store<&ApiModuleExports::ApiGetOneSerial>},
    {"Dll_Ory_SetupFile_Lock", &Store<&ApiModuleExports::SetupFile_Lock>},
    {"Dll_Ory_SetupFile_UnLock", &Store<&ApiModuleExports::SetupFile_UnLock>},
    {"Dll_Ory_SetupFile_SetFileName", &Store<&ApiModuleExports::SetupFile_SetFileName>},
    {"Dll_Ory_SetupFile_DeleteAll", &Store<&ApiModuleExports::SetupFile_DeleteAll>},
    {"Dll_Ory_SetupFile_ReloadFile", &Store<&ApiModuleExports::SetupFile_ReloadFile>},
    {"Dll_Ory_SetupFile_GetIntVal", &Store<&ApiModuleExports::SetupFile_GetIntVal>},
    {"Dll_Ory_SetupFile_GetStringVal", &Store<&ApiModuleExports::SetupFile_GetStringVal>},
    {"Dll_Ory_SetupFile_GetMany", &Store<&ApiModuleExports::SetupFile_GetMany>},
    {"Dll_Ory_SetupFile_GetIntNoLock", &Store<&ApiModuleExports::SetupFile_GetIntNoLock>},
    {"Dll_Ory_SetupFile_GetStringNoLock", &Store<&ApiModuleExports::SetupFile_GetStringNoLock>},
    {"Dll_Ory_SetupFile_GetRawData", &Store<&ApiModuleExports::SetupFile_GetRawData>},
    {"Dll_Ory_SetupFile_SaveRawData", &Store<&ApiModuleExports::SetupFile_SaveRawData>},
};

// The dlopen handle of the module BindModule loaded, or null. The dlsym lookup in BindModule reads
// it.
void* g_moduleHandle = nullptr;
// Cleared when a binding starts and set only when a name is not found. GetMissingExport hands out
// its buffer.
std::string g_missingExport;

}  // namespace

int BindExports(const ApiExportLookup& lookup)
{
    // Reset first, so no pointer from an earlier binding survives. On failure, only the entries
    // before the missing name are filled.
    g_moduleExports = ApiModuleExports();
    g_missingExport.clear();
    for (const Export& entry : kExports) {
        void* address = lookup(entry.name);
        // Example: if the third name has no address, the first two members are stored, the rest
        // stay null, the third name is recorded and 0 is returned.
        if (address == nullptr) {
            g_missingExport = entry.name;
            return 0;
        }
        entry.store(g_moduleExports, address);
    }
    return 1;
}

int BindModule(const char* pModulePath)
{
    // Closes any earlier module and clears the table before loading, so a failed load leaves
    // nothing bound.
    UnbindModule();
    g_missingExport.clear();
    // RTLD_NOW resolves all of the module's symbols while loading, so an unresolved dependency
    // fails here rather than on a later call. RTLD_LOCAL keeps the module's symbols from resolving
    // symbols in libraries loaded later. A null path skips dlopen and yields a null handle.
    g_moduleHandle = pModulePath != nullptr ? ::dlopen(pModulePath, RTLD_NOW | RTLD_LOCAL) : nullptr;
    // A load failure leaves g_missingExport empty, which tells it apart from a missing export.
    if (g_moduleHandle == nullptr) {
        return 0;
    }
    // The lambda captures nothing and reads the global handle. If an export is missing, the module
    // stays open with g_moduleHandle set until UnbindModule.
    return BindExports([](const char* pName) { return ::dlsym(g_moduleHandle, pName); });
}

int UnbindModule()
{
    // A second call finds the handle null and closes nothing more.
    if (g_moduleHandle != nullptr) {
        ::dlclose(g_moduleHandle);
        g_moduleHandle = nullptr;
    }
    // The table is cleared even without a handle, so one filled by BindExports through another
    // lookup is reset too. g_missingExport is left as it was.
    g_moduleExports = ApiModuleExports();
    return 1;
}

// Built from kExports, so the names and their order match what BindExports looks up.
std::vector<std::string> GetExportNames()
{
    std::vector<std::string> names;
    for (const Export& entry : kExports) {
        names.emplace_back(entry.name);
    }
    return names;
}

// Points into g_missingExport's buffer; the next binding can change it.
const char* GetMissingExport()
{
    return g_missingExport.c_str();
}
