#pragma once

#include <cstdint>

#include "Lib/util/CApiString.h"

// One line of a record's trace, "name = value\r\n": appended to the text when there is one, else sent to the
// trace buffer.
void ApiTraceField(CApiString* pStr, const char* pName, std::int64_t nValue);
void ApiTraceField(CApiString* pStr, const char* pName, const char* pText);
