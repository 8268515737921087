#pragma once

// The network module's whole surface: the functions libQxNetModule10.so exports under these plain names, for a
// client that binds them by name at run time. Every handle is an opaque pointer to an object the module owns
// (0: none); records cross as serialized bytes; out-buffers come with their sizes.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// TCP events of a control: (client object, event type, record, record length, out value) → answer. The out
// value starts at 0; the accept event takes the link object from it.
typedef int (*QxTcpEventFunc)(void* client, int32_t type, const uint8_t* record, int32_t length, int64_t* out);
// UDP events of a control: (client object, event type, record, record length) → answer.
typedef int (*QxUdpEventFunc)(void* client, int32_t type, const uint8_t* record, int32_t length);
// An application message for the outer instance: (outer instance, plexer id, type-102 record, length).
typedef int (*QxMessEventFunc)(void* outer, int32_t plexerId, const uint8_t* record, int32_t length);
// A plexer has started: (outer instance, 1, plexer id), on that plexer's thread.
typedef int (*QxPlexerStartFunc)(void* outer, int32_t started, int32_t plexerId);
// A posted local call, run on the destination plexer's thread: (outer instance, user pointer).
typedef void (*QxLocalCallFunc)(void* outer, void* user);
// Released by a plexer once it has no use for the argument any more.
typedef void (*QxGarbageFunc)(void* argument);
// Parsers of a blocking request: 11 when the answer is complete, 10 to read on.
typedef int (*QxStreamParser)(int64_t user, const uint8_t* data, int size);
typedef int (*QxDgramParser)(int64_t user, const char* ip, int port, const uint8_t* data, int size);

// Main instance.
void* Dll_Ory_CreateMainInstance(void* outer, QxTcpEventFunc tcpEvent, QxUdpEventFunc udpEvent,
                                 QxMessEventFunc messEvent, QxPlexerStartFunc plexerStarted);
void Dll_Ory_DeleteMainInstance(void* instance);
int32_t Dll_Ory_BaseInstInit(void* instance, int32_t first, int32_t second);
int32_t Dll_Ory_BaseInstPostMessage(void* instance, int32_t plexerId, int32_t clientId, int32_t source1,
                                    int32_t source2, void* user, QxLocalCallFunc function);
void Dll_Ory_BaseInstBroadMessage(void* instance, int32_t messageId, const uint8_t* data, int32_t length);
void Dll_Ory_BaseInstPostFirstPlexer(void* instance, int32_t messageId, const uint8_t* data, int32_t length);
void Dll_Ory_BaseInstPostNextPlexer(void* instance, int32_t plexerId, int32_t messageId, const uint8_t* data,
                                    int32_t length);
void Dll_Ory_BaseInstPostOneMess(void* instance, int32_t plexerId, int32_t messageId, const uint8_t* data,
                                 int32_t length);
int32_t Dll_Ory_BaseInstClosePlexer(void* instance, int32_t plexerId);
int32_t Dll_Ory_BaseInstSaveLogToFile(void* instance);
int32_t Dll_Ory_BaseInstCloseAll(void* instance);
int32_t Dll_Ory_BaseInstTraceSize(void* instance, char* buffer, int32_t size);
void* Dll_Ory_MainInstGetSetUpInfo(void* instance);
void* Dll_Ory_MainInstGetProxyInst(void* instance);
int32_t Dll_Ory_MainInstBlockModeCanGoOn(void* instance);

// Proxy instance.
void* Dll_Ory_Proxy_AddOneProxyInst(void* proxy, int32_t plexerId, int32_t threaded);
void Dll_Ory_Proxy_AddTcpSetting(void* proxy, int32_t plexerId, const uint8_t* setting, int32_t length,
                                 int32_t settingKey);
void Dll_Ory_Proxy_AddUdpSetting(void* proxy, int32_t plexerId, const uint8_t* setting, int32_t length,
                                 int32_t settingKey);
int32_t Dll_Ory_Proxy_AddProxyTable(void* proxy, int32_t plexerId, int32_t entryId, int32_t controlId,
                                    int32_t proxyMode, int32_t settingKey);
void* Dll_Ory_Proxy_AddTcpSockEvent(void* proxy, int32_t plexerId, int32_t controlId, void* client,
                                    int32_t useProxy, int32_t settingKey);
void* Dll_Ory_Proxy_AddUdpSockEvent(void* proxy, int32_t plexerId, int32_t controlId, void* client,
                                    int32_t useProxy, int32_t settingKey, int32_t extra);
int32_t Dll_Ory_Proxy_StartMain(void* proxy);
int32_t Dll_Ory_Proxy_TraceSize(void* proxy, int32_t plexerId, char* buffer, int32_t size);
int32_t Dll_Ory_Proxy_OnStartProxyThread(void* proxy, int32_t plexerId);
int32_t Dll_Ory_Proxy_OnStartStubThread(void* proxy, int32_t entryId);

// Plexer.
int32_t Dll_Ory_MevRegGarbageToPlexer(void* plexer, int32_t id, void* argument, QxGarbageFunc function);
int32_t Dll_Ory_MevBaseGetPlexerID(void* plexer);
int32_t Dll_Ory_MevBaseSetTimer(void* plexer, int32_t targetId, int32_t timerId, int32_t intervalMs);
int32_t Dll_Ory_MevBaseKillTimer(void* plexer, int32_t targetId, int32_t timerId);

// TCP control.
int32_t Dll_Ory_CtrlGetPeerName(void* control, void* connection, char* buffer, int32_t size);
void* Dll_Ory_CtrlBlockingConnectAttach(void* control, void* link, int32_t socket, const uint8_t* linkParam,
                                        int32_t length);
void* Dll_Ory_CtrlConnect(void* control, void* link, const char* ip, int32_t port, const uint8_t* linkParam,
                          int32_t length);
int32_t Dll_Ory_CtrlCloseSock(void* control, void* connection);
int32_t Dll_Ory_CtrlShutdown(void* control, void* connection);
void Dll_Ory_CtrlSendOne(void* control, void* connection, const uint8_t* packet, int32_t length, int32_t queueOnly);
void Dll_Ory_CtrlSendMany(void* control, void* const* connections, int32_t count, const uint8_t* packet,
                          int32_t length, int32_t queueOnly);

// UDP control.
void Dll_Ory_Udp_SendOne(void* control, const uint8_t* bytes, int32_t length);
void Dll_Ory_Udp_SendMany(void* control, const uint8_t* bytes, int32_t length);
int32_t Dll_Ory_Udp_BlockConnectAttach(void* control, int32_t socket, uint8_t* out, int32_t* length);
int32_t Dll_Ory_Udp_IsAliveSock(void* control);
void Dll_Ory_Udp_SetLive(void* control, const uint8_t* mcastParam, int32_t length);
int32_t Dll_Ory_Udp_SetClose(void* control);
int32_t Dll_Ory_Udp_GetOneStubHandle(void* control, uint8_t* out, int32_t* length);

// Blocking requests.
int32_t Dll_Ory_CreateSockPairNonBlocking(int32_t* sockets);
void* Dll_Ory_BlockingIoCreate(int64_t user, int32_t pollSocket, int32_t registerSocket, QxStreamParser streamParser,
                               QxDgramParser dgramParser);
void Dll_Ory_BlockingIoDelete(void* request);
int32_t Dll_Ory_DoBlockingConnect(void* request, const char* ip, int32_t port, int32_t timeoutMs);
int32_t Dll_Ory_DoBlockConnectWriteRead(void* request, const char* ip, int32_t port, int32_t idleOption,
                                        const uint8_t* data, int32_t length, int32_t tcp, int32_t timeoutMs);

// Setup file.
void Dll_Ory_SetupFile_Lock(void* setup);
void Dll_Ory_SetupFile_UnLock(void* setup);
void Dll_Ory_SetupFile_SetFileName(void* setup, const char* path);
void Dll_Ory_SetupFile_DeleteAll(void* setup);
int32_t Dll_Ory_SetupFile_ReloadFile(void* setup);
int32_t Dll_Ory_SetupFile_GetIntVal(void* setup, const char* key, int32_t* value);
int32_t Dll_Ory_SetupFile_GetStringVal(void* setup, const char* key, char* buffer, int32_t size);
int32_t Dll_Ory_SetupFile_GetMany(void* setup, const char* keyPrefix, char* out, int32_t* length);
int32_t Dll_Ory_SetupFile_GetIntNoLock(void* setup, const char* key, int32_t* value);
int32_t Dll_Ory_SetupFile_GetStringNoLock(void* setup, const char* key, char* buffer, int32_t size);
int32_t Dll_Ory_SetupFile_GetRawData(void* setup, char* buffer, int32_t* length);
int32_t Dll_Ory_SetupFile_SaveRawData(void* setup, const char* text);

// Utilities.
int32_t Dll_Ory_Zip_DataZip(uint8_t* dest, uint32_t* destLength, const uint8_t* source, int32_t sourceLength);
int32_t Dll_Ory_Zip_DataUnZip(uint8_t* dest, uint32_t* destLength, const uint8_t* source, int32_t sourceLength);
int32_t Dll_Ory_TraceMemory(char* buffer, int32_t size);
int32_t Dll_Ory_TraceCompileOption(char* buffer, int32_t size);
int32_t Dll_Ory_TraceGlobal(const char* text);
int32_t Dll_Ory_ApiGetOneSerialInt(void);
int64_t Dll_Ory_ApiGetOneSerial(void);

#ifdef __cplusplus
}
#endif
