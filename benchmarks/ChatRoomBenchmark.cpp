// One chat room under load on loopback: obk-service's room server (run alone with --chat-only) and, in the same
// run, ngircd carrying the same lines to the same number of clients joined to one channel. Every client says a
// line at a fixed period; every member times each line it receives from the others (IRC does not send a line
// back to its sender, so lines back to their sender are counted apart and left out of both servers' figures).
// Prints the lines delivered per second, the delay from send to arrival (median, 99th percentile), the server's
// CPU time from /proc, and the ratios velomira / ngircd.
//
//   chat_room_benchmark [seconds]     (10 by default)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/IrcRoomProtocol.h"
#include "benchmarks/RoomLoad.h"
#include "benchmarks/ServerProcess.h"
#include "benchmarks/VelomiraRoomProtocol.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "service/server/DataFolder.h"
#include "service/server/ServerClock.h"
#include "service/store/SessionKeys.h"
#include "service/store/Store.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Fixed install path of the IRC server. RunNgircd gives up with a message when it cannot start it.
constexpr const char* kNgircd = "/usr/sbin/ngircd";
// Measure gives both servers this long to take all clients in, before anything is timed.
constexpr auto kEnterLimit = 300s;
constexpr auto kQuiet = 2s;
constexpr auto kDrain = 5s;

// One load level: how many clients join the room and how often each of them says a line.
struct Load {
    int clients;
    std::chrono::milliseconds period;
};

// The room is loaded but not saturated: the same 50 lines a second, heard by 100 and by 1000 members.
constexpr Load kLoads[] = {{100, 2000ms}, {1000, 20000ms}};

// Results of one server at one load. Counts come from RoomLoad::Result; times are in milliseconds,
// except the CPU seconds.
struct Figures {
    double deliveriesPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double cpuSeconds = 0;
    long linesSent = 0;
    long deliveries = 0;
    // The deliveries if every line reached every other member: linesSent times (clients - 1). For
    // example, 250 lines among 100 clients expect 24750.
    long expected = 0;
    long echoes = 0;
};

// Parallel vectors: keys[i] is the session key issued for ids[i]. RunVelomira takes the first
// load.clients entries of each.
struct Listeners {
    std::vector<std::string> ids;
    std::vector<std::string> keys;
};

// Lifts the soft open-file limit to the hard one, so that one process can hold a socket per client
// at the largest load. A failing setrlimit is ignored.
void RaiseFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The listeners of the velomira run with their web sessions, made once in the store of the data folder.
std::optional<Listeners> MakeListeners(const std::string& dataDir, int count)
{
    obk::DataFolder folder;
    obk::Store store;
    if (!folder.Prepare(dataDir) || !store.Open(folder.File(obk::Store::kFileName))) {
        return std::nullopt;
    }
    const obk::SessionKeys sessions(store, obk::ServerClock(""));
    Listeners listeners;
    for (int i = 0; i < count; ++i) {
        char id[16];
        // For example, i = 42 gives rb00042, so the ids stay distinct and in order up to 99999.
        std::snprintf(id, sizeof id, "rb%05d", i);
        std::optional<std::string> key;
        // The key is assigned inside the condition, so Issue runs only after AddListener
        // succeeded. Either one failing drops the whole set.
        if (!store.AddListener(id, std::string("청취자 ") + id, "room-benchmark") || !(key = sessions.Issue(id))) {
            std::fprintf(stderr, "cannot add listener %s: %s\n", id, store.Error().c_str());
            return std::nullopt;
        }
        listeners.ids.push_back(id);
        listeners.keys.push_back(*key);
    }
    return listeners;
}

// Binds port 0 on loopback and reads back the port the kernel assigned, then closes the socket so
// that ngircd can bind it. Gives 0 when bind or getsockname fails.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// True when a TCP connect to the loopback port succeeds. Used to poll until ngircd listens.
bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// Reorders values in place with nth_element and gives the element at the share of the way through,
// truncated, in milliseconds. An empty vector gives 0.
double Percentile(std::vector<std::int64_t>& values, double share)
{
    if (values.empty()) {
        return 0;
    }
    // For example, 10 delays with share 0.5 give 0.5 * 9 = 4.5, truncated to index 4.
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return static_cast<double>(*at) / 1e6;
}

// Enters the clients, keeps the room quiet, then exchanges lines. The server's CPU time is read
// just around Exchange, so the entering is not counted in it.
std::optional<Figures> Measure(RoomProtocol& protocol, const ServerProcess& server, int port, const Load& load,
                               std::chrono::milliseconds duration)
{
    RoomLoad room(protocol, port, load.clients);
    std::string error;
    if (!room.Enter(kEnterLimit, error)) {
        std::fprintf(stderr, "%s: %s\n", protocol.Name(), error.c_str());
        return std::nullopt;
    }
    room.Quiet(kQuiet);
    const double cpuBefore = server.CpuSeconds();
    RoomLoad::Result result = room.Exchange(load.period, duration, kDrain);
    Figures figures;
    figures.cpuSeconds = server.CpuSeconds() - cpuBefore;
    figures.linesSent = result.linesSent;
    figures.deliveries = result.deliveries;
    figures.expected = result.linesSent * (load.clients - 1);
    figures.echoes = result.echoes;
    // Deliveries over the sending duration alone, without kDrain. For example, 5000 deliveries in
    // 10 s give 500 per second.
    figures.deliveriesPerSecond =
        static_cast<double>(result.deliveries) / std::chrono::duration<double>(duration).count();
    figures.medianMs = Percentile(result.delaysNs, 0.5);
    figures.p99Ms = Percentile(result.delaysNs, 0.99);
    return figures;
}

// Starts obk-service with its chat room server alone, ports chosen by the kernel through 0 and
// room capacity equal to the client count. It then reads the room port from the lines printed
// before "ready".
std::optional<Figures> RunVelomira(const std::string& folder, const Listeners& listeners, const Load& load,
                                   std::chrono::milliseconds duration)
{
    ServerProcess server;
    if (!server.Start(OBK_SERVICE_PATH,
                      {"--chat-only", "--data", folder + "/data", "--chat-port", "0", "--room-port", "0",
                       "--headcount-port", "0", "--room-capacity", std::to_string(load.clients)},
                      folder + "/obk-service.out")) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::string>> lines = server.WaitForLine("ready", 60s);
    int port = 0;
    // When the wait fails, the empty list leaves port at 0, which the check below reports.
    for (const std::string& line : lines.value_or(std::vector<std::string>())) {
        if (line.rfind("room 127.0.0.1:", 0) == 0) {
            port = std::stoi(line.substr(15));
        }
    }
    if (port == 0) {
        std::fprintf(stderr, "obk-service did not start its room server\n");
        return std::nullopt;
    }
    // The listeners were made for the largest load, so the first load.clients entries are always
    // in range.
    const auto first = [&](const std::vector<std::string>& all) {
        return std::vector<std::string>(all.begin(), all.begin() + load.clients);
    };
    VelomiraRoomProtocol protocol(obk::ChatRoomPlan::Rooms(1).at(0).key, first(listeners.ids), first(listeners.keys));
    return Measure(protocol, server, port, load, duration);
}

// Writes an ngircd configuration for a free loopback port and starts ngircd in the foreground with
// it, then waits until the port accepts before measuring the "#room" channel.
std::optional<Figures> RunNgircd(const std::string& folder, const Load& load, std::chrono::milliseconds duration)
{
    const int port = FreePort();
    const std::string config = folder + "/ngircd.conf";
    std::filesystem::create_directories(folder + "/ngircd.d");
    std::ofstream(config) << "[Global]\nName = bench.velomira.test\nInfo = room benchmark\nListen = 127.0.0.1\n"
                          << "Ports = " << port << "\nMotdPhrase = benchmark\n"
                          << "[Limits]\nMaxConnectionsIP = 0\nMaxJoins = 0\nMaxPenaltyTime = 0\n"
                          << "PingTimeout = 600\nPongTimeout = 600\n"
                          << "[Options]\nDNS = no\nIdent = no\nPAM = no\nIncludeDir = " << folder << "/ngircd.d\n";
    ServerProcess server;
    if (!server.Start(kNgircd, {"-n", "-f", config}, folder + "/ngircd.out")) {
        std::fprintf(stderr, "cannot start %s\n", kNgircd);
        return std::nullopt;
    }
    bool listening = false;
    // At most 200 tries 50 ms apart, about 10 s in all.
    for (int i = 0; i < 200 && !listening; ++i) {
        listening = Accepts(port);
        if (!listening) {
            std::this_thread::sleep_for(50ms);
        }
    }
    if (!listening) {
        std::fprintf(stderr, "ngircd did not listen; see %s/ngircd.out\n", folder.c_str());
        return std::nullopt;
    }
    IrcRoomProtocol protocol("#room");
    return Measure(protocol, server, port, load, duration);
}

// CPU share is CPU seconds over the duration: 1.5 s over 10 s is 15.0 % of a core. The time a line
// is CPU microseconds per delivery, or 0 when nothing arrived.
void Print(const char* name, const Figures& figures, std::chrono::milliseconds duration)
{
    const double seconds = std::chrono::duration<double>(duration).count();
    std::printf("  %-9s %9.0f lines/s delivered (%ld of %ld), delay median %7.2f ms, p99 %7.2f ms, "
                "CPU %6.2f s (%5.1f %% of a core, %5.2f us a line), %ld back to their sender\n",
                name, figures.deliveriesPerSecond, figures.deliveries, figures.expected, figures.medianMs,
                figures.p99Ms, figures.cpuSeconds, 100.0 * figures.cpuSeconds / seconds,
                figures.deliveries > 0 ? 1e6 * figures.cpuSeconds / static_cast<double>(figures.deliveries) : 0.0,
                figures.echoes);
}

// Gives 0 instead of dividing when theirs is 0 or below.
double Ratio(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Seconds from the first argument, at least 1: atoi of a non-number gives 0, which is raised
    // to 1. Without an argument the run takes 10 s.
    const std::chrono::milliseconds duration(argc > 1 ? std::max(1, std::atoi(argv[1])) * 1000 : 10000);
    RaiseFileLimit();
    obk::test::TempDir dir;
    if (dir.Path().empty()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string dataDir = dir.Path() + "/data";
    // Listeners are made once, for the largest load, and every velomira run reads the same data
    // folder.
    int most = 0;
    for (const Load& load : kLoads) {
        most = std::max(most, load.clients);
    }
    std::printf("making %d listeners with web sessions (their password hashes take a while)...\n", most);
    std::fflush(stdout);
    const std::optional<Listeners> listeners = MakeListeners(dataDir, most);
    if (!listeners) {
        return 1;
    }
    int status = 0;
    for (const Load& load : kLoads) {
        // Lines a second into the room: 100 clients every 2 s and 1000 every 20 s both give 50.
        const double rate = load.clients / std::chrono::duration<double>(load.period).count();
        std::printf("%d clients in one room, each a line every %.0f s (%.0f lines/s into the room), %.0f s:\n",
                    load.clients, std::chrono::duration<double>(load.period).count(), rate,
                    std::chrono::duration<double>(duration).count());
        std::fflush(stdout);
        const std::optional<Figures> ours = RunVelomira(dir.Path(), *listeners, load, duration);
        const std::optional<Figures> theirs = RunNgircd(dir.Path(), load, duration);
        // When either server fails at a load, that load prints nothing and the exit status becomes
        // 1, but the next load still runs.
        if (!ours || !theirs) {
            status = 1;
            continue;
        }
        Print("velomira", *ours, duration);
        Print("ngircd", *theirs, duration);
        std::printf("  velomira / ngircd: throughput %.2f, delay median %.2f, p99 %.2f, CPU %.2f\n",
                    Ratio(ours->deliveriesPerSecond, theirs->deliveriesPerSecond),
                    Ratio(ours->medianMs, theirs->medianMs), Ratio(ours->p99Ms, theirs->p99Ms),
                    Ratio(ours->cpuSeconds, theirs->cpuSeconds));
        std::fflush(stdout);
    }
    return status;
}
