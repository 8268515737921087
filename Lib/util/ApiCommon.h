#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The network library's failure reporter and process-wide services: the error log "error.txt", the trace buffer,
// the serial numbers and the millisecond tick. The program and the network module each carry their own copy.

// Reports a violated precondition: appends an entry to "error.txt" and returns; the caller goes on with a neutral
// result.
void g_ApiAssert(const char* file, int line, const char* condition);

// Checks a condition and reports the text given when it does not hold; evaluates to the condition. Where a check is
// written differently here, the log still shows the condition text that readers compare logs against.
#define API_ASSERT_TEXT(cond, text) ((cond) ? true : (g_ApiAssert(__FILE__, __LINE__, text), false))
// The same, reported by its source text.
#define API_ASSERT(cond) API_ASSERT_TEXT(cond, #cond)

// The word that tells the program's entries ("App", the default) from the network module's ("Module").
void ApiSetLogRole(const char* role);
// Where "error.txt" is written; the default is $XDG_STATE_HOME/OBK/Velomira/error.txt.
void ApiSetErrorLogPath(const std::string& path);
std::string ApiErrorLogPath();
// Tests see every report here instead of in the file; an empty hook restores the file.
using ApiAssertHook = std::function<void(const char* file, int line, const char* condition)>;
void ApiSetAssertHook(ApiAssertHook hook);

// Stores a text in the in-memory trace buffer with the thread and time; a text of 256 bytes or more is refused.
// Answers 1.
int ApiTraceGlobal(const char* text);
// The trace buffer as it stands, for inspection.
std::string ApiTraceSnapshot();

// Process-wide serial numbers: the 32-bit one starts at 2, the 64-bit one at 1234.
std::int32_t ApiGetOneSerialInt();
std::int64_t ApiGetOneSerial();

// Milliseconds from a monotonic clock, wrapping after about 49.7 days; differences are taken in uint32_t.
std::uint32_t ApiGetTickCount();
// Tests drive time: a function that replaces the clock, or an empty one for the real clock.
void ApiSetTickSource(std::function<std::uint32_t()> source);
