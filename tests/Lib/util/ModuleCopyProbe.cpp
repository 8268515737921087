// A shared library that carries its own copy of the core utilities, as the network module does.
#include "Lib/util/ApiCommon.h"

extern "C" __attribute__((visibility("default"))) int ProbeModuleCopy(const char* logPath)
{
    ApiSetLogRole("Module");
    ApiSetErrorLogPath(logPath);
    g_ApiAssert("probe.cpp", 1, "probe");
    return ApiGetOneSerialInt();
}
