/*
 * Keeps the process-wide reporting and timing state in function-local statics: an assert log file,
 * a fixed in-memory trace buffer, two serial counters and a replaceable tick source. Each piece
 * has its own mutex or atomic, so these functions may be called from any thread. g_ApiAssert hands
 * a report to the hook when one is set. Otherwise it appends a timestamped entry to the log file,
 * whose default path is resolved on first use. The trace buffer fills from the start and is wiped
 * whole when an entry no longer fits.
 */
#include "Lib/util/ApiCommon.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// Once the log file is larger than this, the next entry empties it first.
constexpr off_t kMaxLogBytes = 8192;
constexpr size_t kTraceBufferBytes = 32768;
// A text must end within this many bytes, terminator included.
constexpr size_t kMaxTraceText = 256;

struct LogState {
    std::mutex mutex;
    std::string role = "App";
    std::string path;
    ApiAssertHook hook;
};

// Built on first use, so a call made during another file's static initialization still finds it
// ready.
LogState& Log()
{
    static LogState state;
    return state;
}

std::string DefaultLogPath()
{
    // Only an absolute XDG_STATE_HOME or HOME is used; otherwise the log is a relative error.txt
    // in the working directory.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return "error.txt";
    }
    return base + "/OBK/Velomira/error.txt";
}

void MakeFolders(const std::string& filePath)
{
    // Creates each leading directory in turn, starting after the first character so an absolute
    // path never tries the root. Failures, such as a folder that already exists, are ignored; a
    // real problem shows up when the open fails.
    for (size_t slash = filePath.find('/', 1); slash != std::string::npos; slash = filePath.find('/', slash + 1)) {
        mkdir(filePath.substr(0, slash).c_str(), 0700);
    }
}

std::string ExecutablePath()
{
    char path[4096];
    // readlink writes no terminator, so the returned length builds the string; one byte is kept
    // spare.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("?");
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        // Retries on EINTR; any other error, or a write of zero bytes, ends the entry.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void AppendEntry(const std::string& path, const std::string& role, const char* file, int line, const char* condition)
{
    MakeFolders(path);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    // An oversize log is reopened with O_TRUNC, so this entry starts a new file.
    if (fstat(fd, &info) == 0 && info.st_size > kMaxLogBytes) {
        close(fd);
        fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    const int stampLength = std::snprintf(stamp, sizeof stamp, "time = %.4d.%.2d.%.2d.%.2d.%.2d.%.2d : ",
                                          local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                          local.tm_min, local.tm_sec);
    // A long path is cut rather than dropped: the entry matters more than its full location.
    char where[512];
    const int whereLength = std::snprintf(where, sizeof where, "%s %s -> %s : %d \r\n", role.c_str(),
                                          ExecutablePath().c_str(), file, line);
    // snprintf returns the length it wanted, so the location is capped at what the buffer holds,
    // without the terminator. The condition is written only after the stamp and location went out.
    const bool written = stampLength > 0 && WriteAll(fd, stamp, static_cast<size_t>(stampLength)) && whereLength > 0 &&
                         WriteAll(fd, where, std::min(static_cast<size_t>(whereLength), sizeof where - 1));
    if (written) {
        WriteAll(fd, condition, std::strlen(condition));
    }
    close(fd);
}

struct TraceState {
    std::mutex mutex;
    char buffer[kTraceBufferBytes] = {};
    size_t position = 0;
};

TraceState& Trace()
{
    static TraceState state;
    return state;
}

std::atomic<std::int32_t> g_serialInt{2};
std::atomic<std::int64_t> g_serial{1234};

std::mutex& TickMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::uint32_t()>& TickSource()
{
    static std::function<std::uint32_t()> source;
    return source;
}

}  // namespace

void g_ApiAssert(const char* file, int line, const char* condition)
{
    LogState& log = Log();
    // The hook runs under this lock, so it must not call back into these logging functions.
    std::lock_guard lock(log.mutex);
    if (log.hook) {
        log.hook(file, line, condition);
        return;
    }
    if (log.path.empty()) {
        log.path = DefaultLogPath();
    }
    AppendEntry(log.path, log.role, file != nullptr ? file : "", line, condition != nullptr ? condition : "");
}

void ApiSetLogRole(const char* role)
{
    std::lock_guard lock(Log().mutex);
    Log().role = role;
}

void ApiSetErrorLogPath(const std::string& path)
{
    std::lock_guard lock(Log().mutex);
    Log().path = path;
}

std::string ApiErrorLogPath()
{
    std::lock_guard lock(Log().mutex);
    if (Log().path.empty()) {
        Log().path = DefaultLogPath();
    }
    return Log().path;
}

void ApiSetAssertHook(ApiAssertHook hook)
{
    std::lock_guard lock(Log().mutex);
    Log().hook = std::move(hook);
}

int ApiTraceGlobal(const char* text)
{
    // A text with no terminator in its first 256 bytes is dropped, yet the call still answers 1.
    if (text == nullptr || std::memchr(text, '\0', kMaxTraceText) == nullptr) {
        return 1;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char prefix[64];
    const int prefixLength = std::snprintf(prefix, sizeof prefix, "0x%.8X, %.2d.%.2d %.2d:%.2d:%.2d : ",
                                           static_cast<unsigned>(gettid()), local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min, local.tm_sec);
    const size_t textLength = std::strlen(text);
    const size_t entry = static_cast<size_t>(prefixLength) + textLength;
    TraceState& trace = Trace();
    std::lock_guard lock(trace.mutex);
    // Example: at position 32700, a 100-byte entry would pass 32767, so the buffer is cleared and
    // the entry starts at 0, and earlier entries are lost. One byte always stays free for the
    // terminator.
    if (trace.position + entry > kTraceBufferBytes - 1) {
        std::memset(trace.buffer, 0, sizeof trace.buffer);
        trace.position = 0;
    }
    std::memcpy(trace.buffer + trace.position, prefix, static_cast<size_t>(prefixLength));
    std::memcpy(trace.buffer + trace.position + static_cast<size_t>(prefixLength), text, textLength);
    trace.position += entry;
    trace.buffer[trace.position] = '\0';
    return 1;
}

std::string ApiTraceSnapshot()
{
    TraceState& trace = Trace();
    std::lock_guard lock(trace.mutex);
    return std::string(trace.buffer, trace.position);
}

std::int32_t ApiGetOneSerialInt()
{
    // fetch_add returns the value before the increment, so the first call gives 2 and the next
    // gives 3. The 64-bit counter likewise starts at 1234.
    return g_serialInt.fetch_add(1);
}

std::int64_t ApiGetOneSerial()
{
    return g_serial.fetch_add(1);
}

std::uint32_t ApiGetTickCount()
{
    {
        std::lock_guard lock(TickMutex());
        // The lock stays held while the replacement source runs.
        if (TickSource()) {
            return TickSource()();
        }
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits of the millisecond count, which is what makes the value wrap.
    return static_cast<std::uint32_t>(ms);
}

void ApiSetTickSource(std::function<std::uint32_t()> source)
{
    // Shares its lock with ApiGetTickCount, so a source is never swapped while it is being called.
    std::lock_guard lock(TickMutex());
    TickSource() = std::move(source);
}
