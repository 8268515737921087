/*
 * Formats one trace field as name, " = ", value and a CRLF ending, then hands the line to Emit,
 * which appends it to the caller's text or sends it to the global trace.
 */
#include "Lib/util/ApiTrace.h"

#include <string>

#include "Lib/util/ApiCommon.h"

namespace {

void Emit(CApiString* pStr, const std::string& line)
{
    if (pStr != nullptr) {
        pStr->Append(line.c_str(), static_cast<int>(line.size()));
    } else {
        ApiTraceGlobal(line.c_str());
    }
}

}  // namespace

void ApiTraceField(CApiString* pStr, const char* pName, std::int64_t nValue)
{
    Emit(pStr, std::string(pName) + " = " + std::to_string(nValue) + "\r\n");
}

void ApiTraceField(CApiString* pStr, const char* pName, const char* pText)
{
    Emit(pStr, std::string(pName) + " = " + (pText != nullptr ? pText : "") + "\r\n");
}
