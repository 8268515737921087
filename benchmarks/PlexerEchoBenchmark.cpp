// Framed messages echoed over loopback TCP through two threaded plexers, one message in flight at a time, beside
// the same bytes moved over plain blocking sockets without the library in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSock.h"
#include "Lib/socket/CApiThrMplexer.h"
#include "Lib/util/Util.h"
#include "benchmarks/PlexerEcho.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClientId = 1;
// A plain packet is this many bytes plus the payload, so that it matches the framed size: a
// payload of 64 gives 92 bytes.
constexpr int kHeadBytes = 28;

using Result = EchoResult;

bool ReadAll(int fd, std::uint8_t* data, std::size_t size)
{
    // Loops over short reads. It returns false on end of stream (0) or on an error, so a closed
    // peer ends the echo loop.
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The same packets over blocking sockets: a thread answers each one with the same bytes.
Result RunOverPlainSockets(int payload, int rounds)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 takes a free port; getsockname writes it back into address, which the
    // client then connects to.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::size_t packetSize = static_cast<std::size_t>(kHeadBytes + payload);

    std::thread server([listener, packetSize] {
        const int peer = accept(listener, nullptr, nullptr);
        std::vector<std::uint8_t> packet(packetSize);
        // Echoes whole packets until the client closes its socket and ReadAll fails.
        while (ReadAll(peer, packet.data(), packet.size()) && WriteAll(peer, packet.data(), packet.size())) {
        }
        close(peer);
    });
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int one = 1;
    // Only the client turns off Nagle's delay, so that each small packet leaves at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<std::uint8_t> packet(packetSize, 0x41);
    std::vector<std::uint8_t> answer(packetSize);
    Result result;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        const auto sent = Clock::now();
        // A failed round stops the run early: fewer latencies are kept, but seconds is still
        // measured up to here.
        if (!WriteAll(fd, packet.data(), packet.size()) || !ReadAll(fd, answer.data(), answer.size())) {
            break;
        }
        result.latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The client closes first, which ends the server's loop so that join can return.
    close(fd);
    server.join();
    close(listener);
    return result;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Takes the lower nearest rank of a sorted copy: for 20000 values, 0.99 picks index 19799 and
    // 0.5 picks index 9999.
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void Report(const char* name, int payload, const Result& result)
{
    const double messages = static_cast<double>(result.latenciesUs.size());
    // Counts both directions: 20000 messages × 2 × 92 bytes is 3.68 MB for a 64-byte payload.
    const double megabytes = messages * 2 * (kHeadBytes + payload) / 1e6;
    std::printf("  %-14s %9.0f messages/s %8.1f MB/s   latency median %7.1f us, 99th %7.1f us\n", name,
                messages / result.seconds, megabytes / result.seconds, Percentile(result.latenciesUs, 0.5),
                Percentile(result.latenciesUs, 0.99));
}

}  // namespace

int main()
{
    ApiSetAssertHook([](const char* file, int line, const char* condition) {
        std::fprintf(stderr, "assert %s:%d %s\n", file, line, condition);
    });
    constexpr int kRounds = 20000;
    for (const int payload : {64, 4096}) {
        const Result plexers = RunThroughPlexers(payload, kRounds);
        const Result plain = RunOverPlainSockets(payload, kRounds);
        std::printf("payload %d bytes, %d round trips (each message goes there and back)\n", payload, kRounds);
        Report("plexers", payload, plexers);
        Report("plain sockets", payload, plain);
        // The ratios are printed only when both ways measured a time.
        if (plexers.seconds > 0 && plain.seconds > 0) {
            std::printf("  plexers take %.2f times as long as plain sockets; median latency ratio %.2f\n",
                        plexers.seconds / plain.seconds,
                        Percentile(plexers.latenciesUs, 0.5) / Percentile(plain.latenciesUs, 0.5));
        }
    }
    return 0;
}
