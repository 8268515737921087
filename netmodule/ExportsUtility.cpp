// The module's utility exports: zlib on caller buffers, the trace buffer and the process-wide serial numbers of
// the module's own copy of the utilities.
#include <zlib.h>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiZip.h"
#include "Lib/util/CApiString.h"
#include "netmodule/QxExportSupport.h"

namespace {

void TraceLine(CApiString* pStr, const char* pLine)
{
    if (pStr != nullptr) {
        *pStr += pLine;
        *pStr += "\r\n";
    } else {
        ApiTraceGlobal(pLine);
        ApiTraceGlobal("\r\n");
    }
}

// How this module is built, in the names and the order every build of it reports them: a Linux build whose
// plexers run on epoll loops of their own or on the GLib loop of the user-interface thread (no window messages,
// no completion ports), with plain allocation and the system's shared zlib.
constexpr const char* kBuildOptions[] = {
    "_API_USE_REENTRANT_FUNCTION not def",
    "_API_USE_WIN32_WINDOW not def",
    "_API_USE_TRACE_WINDOW not def",
    "_API_MEM_POOL not def",
    "_API_USE_STRING_MEMPOOL not def",
    "_API_GLOBAL_POOL not def",
    "_API_USE_ARRAY_MEMPOOL not def",
    "_API_USE_IOCP not def",
    "_API_SOCK_ONE_1024 not def",
    "_API_USE_THR_PROXY not def",
    "_API_USE_NET_PROXY not def",
    "_API_USE_CON_DELEGATE not def",
    "_API_USE_LINUX",
    "_API_USE_SINGLE_THREAD not def",
    "_API_USE_EPOLL_EDGE_TRIGGER not def",
    "_API_LINUX_USE_ODBC not def",
    "_API_USE_EXPAT_LIB not def",
    "_API_USE_EXPAT_MEM_POOL not def",
    "_API_ZIP_LIB_STATIC_LINK not def",
};

}  // namespace

int32_t Dll_Ory_Zip_DataZip(uint8_t* dest, uint32_t* destLength, const uint8_t* source, int32_t sourceLength)
{
    return QxGuard(Z_MEM_ERROR, [&] { return ApiZip::ZipData(dest, destLength, source, sourceLength); });
}

int32_t Dll_Ory_Zip_DataUnZip(uint8_t* dest, uint32_t* destLength, const uint8_t* source, int32_t sourceLength)
{
    return QxGuard(Z_MEM_ERROR, [&] { return ApiZip::UnZipData(dest, destLength, source, sourceLength); });
}

int32_t Dll_Ory_TraceMemory(char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        return QxTraceInto(buffer, size, [](CApiString* pStr) {
            TraceLine(pStr, "Begin Module Memory");
            // The memory-pool report: empty, as the pooled allocators are not built in.
            TraceLine(pStr, "");
            TraceLine(pStr, "End Module Memory");
            return 1;
        });
    });
}

int32_t Dll_Ory_TraceCompileOption(char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        // The frame goes to the trace buffer whether or not the caller gave a buffer.
        TraceLine(nullptr, "Begin DLL module option");
        const int nResult = QxTraceInto(buffer, size, [](CApiString* pStr) {
            for (const char* pOption : kBuildOptions) {
                TraceLine(pStr, pOption);
            }
            return 1;
        });
        TraceLine(nullptr, "End DLL module option");
        return nResult;
    });
}

int32_t Dll_Ory_TraceGlobal(const char* text)
{
    return QxGuard(0, [&] { return ApiTraceGlobal(text); });
}

int32_t Dll_Ory_ApiGetOneSerialInt(void)
{
    return QxGuard(0, [] { return ApiGetOneSerialInt(); });
}

int64_t Dll_Ory_ApiGetOneSerial(void)
{
    return QxGuard(int64_t{0}, [] { return ApiGetOneSerial(); });
}
