// What the module's boundary costs: framed messages echoed over loopback TCP, one in flight at a time, through the
// exports of libQxNetModule10.so as the program binds them, beside the same controls called in-process (the
// library linked in, behind a table of the same shape) and beside the plexer-level echo of PlexerEchoBenchmark
// (two threaded plexers moving raw connections), all in one run.
//
// The echo through controls runs twice: with a threaded plexer on each side, and with the client on a window
// plexer driven by the GLib main loop of this thread, as the program's user-interface thread drives its plexer.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "benchmarks/PlexerEcho.h"
#include "Lib/common/CApiEventTypes.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSock.h"
#include "Lib/socket/CApiTcpSockCtrl.h"
#include "Lib/socket/CApiThrMplexer.h"
#include "Lib/thread/Thread.h"
#include "Lib/util/Util.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 20000;
constexpr std::int32_t kClientPlexer = 1;
constexpr std::int32_t kServerPlexer = 2;
constexpr int kClientCtrl = 10;
constexpr int kServerCtrl = 20;

using Result = EchoResult;

// ---- The echo through controls, over a table of the module's exports -------------------------------------------

// The same operations without the module: the library linked into this program, each entry a direct call on the
// object the handle names. The handle of a main instance owns it until DeleteMainInstance.
ApiModuleExports LinkedInExports()
{
    ApiModuleExports exports;
    exports.CreateMainInstance = [](void* outer, QxTcpEventFunc tcp, QxUdpEventFunc udp, QxMessEventFunc mess,
                                    QxPlexerStartFunc started) -> void* {
        return std::make_unique<CApiMiddleInstImple>(outer, tcp, udp, mess, started).release();
    };
    exports.DeleteMainInstance = [](void* inst) { delete static_cast<CApiMiddleInstImple*>(inst); };
    exports.MainInstGetProxyInst = [](void* inst) -> void* {
        return static_cast<CApiMiddleInstImple*>(inst)->GetProxyInst();
    };
    exports.BaseInstCloseAll = [](void* inst) { return static_cast<CApiMiddleInstImple*>(inst)->CloseAll(); };
    exports.BaseInstPostMessage = [](void* inst, int32_t plexer, int32_t client, int32_t source1, int32_t source2,
                                     void* user, QxLocalCallFunc function) {
        return static_cast<CApiMiddleInstImple*>(inst)->PostLocalCall(plexer, client, source1, source2, user,
                                                                      function);
    };
    exports.Proxy_AddOneProxyInst = [](void* proxy, int32_t plexer, int32_t threaded) -> void* {
        return static_cast<CApiProxyInstImple*>(proxy)->AddOneProxyInst(plexer, threaded);
    };
    exports.Proxy_AddTcpSetting = [](void* proxy, int32_t plexer, const uint8_t* bytes, int32_t length,
                                     int32_t key) {
        CApiSerial clsSerial;
        clsSerial.SetBuffer(bytes, length);
        CApiTcpSetting clsSetting;
        clsSerial.ReadObj(clsSetting);
        static_cast<CApiProxyInstImple*>(proxy)->AddTcpSetting(plexer, clsSetting, key);
    };
    exports.Proxy_AddTcpSockEvent = [](void* proxy, int32_t plexer, int32_t ctrl, void* client, int32_t useProxy,
                                       int32_t key) -> void* {
        return static_cast<CApiProxyInstImple*>(proxy)->AddTcpSockEvent(plexer, ctrl, client, useProxy, key);
    };
    exports.Proxy_StartMain = [](void* proxy) { return static_cast<CApiProxyInstImple*>(proxy)->StartMain(); };
    exports.Proxy_OnStartProxyThread = [](void* proxy, int32_t plexer) {
        return static_cast<CApiProxyInstImple*>(proxy)->OnStartProxyThread(plexer);
    };
    exports.CtrlConnect = [](void* ctrl, void* link, const char* ip, int32_t port, const uint8_t* bytes,
                             int32_t length) -> void* {
        CApiSerial clsSerial;
        clsSerial.SetBuffer(bytes, length);
        CApiLinkParam clsParam;
        clsSerial.ReadObj(clsParam);
        return static_cast<CApiTcpSockCtrl*>(ctrl)->Connect(link, ip, port, clsParam);
    };
    exports.CtrlSendOne = [](void* ctrl, void* conn, const uint8_t* packet, int32_t length, int32_t queueOnly) {
        static_cast<CApiTcpSockCtrl*>(ctrl)->SendOne(conn, packet, length, queueOnly != 0);
    };
    return exports;
}

std::vector<std::uint8_t> Serialized(CApiSerialObj& clsRecord)
{
    CApiSerial clsSerial;
    clsSerial.WriteObj(clsRecord);
    return {clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()};
}

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// One main instance with a client control (plexer 1) that connects to a server control (plexer 2) listening on
// 127.0.0.1. The server sends every packet back; the client sends the next one once the answer is in. The
// client's link object is this echo, a server link its connection's handle, so nothing needs a table.
class ControlEcho {
public:
    ControlEcho(const ApiModuleExports& api, bool windowClient, int payload)
        : m_api(api), m_bWindowClient(windowClient), m_payload(payload)
    {
    }

    Result Run()
    {
        m_hInst = m_api.CreateMainInstance(this, &OnTcpEvent, &OnUdpEvent, &OnMessage, &OnStarted);
        m_hProxy = m_api.MainInstGetProxyInst(m_hInst);
        m_api.Proxy_AddOneProxyInst(m_hProxy, kClientPlexer, m_bWindowClient ? 0 : 1);
        m_api.Proxy_AddOneProxyInst(m_hProxy, kServerPlexer, 1);
        CApiTcpSetting clsClient = CApiTcpSetting::ClientDefaults();
        CApiTcpSetting clsServer = CApiTcpSetting::ClientDefaults();
        const int port = FreeLoopbackPort();
        clsServer.m_nListenPort = port;
        std::snprintf(clsServer.m_szIP, sizeof clsServer.m_szIP, "127.0.0.1");
        const std::vector<std::uint8_t> client = Serialized(clsClient);
        const std::vector<std::uint8_t> server = Serialized(clsServer);
        m_api.Proxy_AddTcpSetting(m_hProxy, kClientPlexer, client.data(), static_cast<int32_t>(client.size()), 1);
        m_api.Proxy_AddTcpSetting(m_hProxy, kServerPlexer, server.data(), static_cast<int32_t>(server.size()), 2);
        m_hClientCtrl = m_api.Proxy_AddTcpSockEvent(m_hProxy, kClientPlexer, kClientCtrl, this, 0, 1);
        m_hServerCtrl = m_api.Proxy_AddTcpSockEvent(m_hProxy, kServerPlexer, kServerCtrl, this, 0, 2);
        m_port = port;
        Result result;
        if (m_hClientCtrl != nullptr && m_hServerCtrl != nullptr && m_api.Proxy_StartMain(m_hProxy) == 1 &&
            WaitFor([this] { return m_nStarted == 2; })) {
            // The connect is made on the client plexer's thread.
            m_api.BaseInstPostMessage(m_hInst, kClientPlexer, 0, 0, 0, this, &ConnectOnClient);
            if (WaitFor([this] { return m_bDone; })) {
                result = m_result;
            }
        }
        m_api.BaseInstCloseAll(m_hInst);
        m_api.DeleteMainInstance(m_hInst);
        return result;
    }

private:
    // On this thread: the window plexer needs its loop run while the echo goes on.
    template <typename Ready>
    bool WaitFor(Ready ready)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        std::unique_lock lock(m_mutex);
        while (!ready()) {
            if (Clock::now() > deadline) {
                return false;
            }
            if (m_bWindowClient) {
                lock.unlock();
                g_main_context_iteration(nullptr, TRUE);
                lock.lock();
            } else {
                m_changed.wait_until(lock, deadline);
            }
        }
        return true;
    }

    template <typename Change>
    void Signal(Change change)
    {
        std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    static void ConnectOnClient(void*, void* user)
    {
        auto* self = static_cast<ControlEcho*>(user);
        CApiLinkParam clsParam;
        const std::vector<std::uint8_t> param = Serialized(clsParam);
        self->m_hClientConn = self->m_api.CtrlConnect(self->m_hClientCtrl, self, "127.0.0.1", self->m_port,
                                                      param.data(), static_cast<int32_t>(param.size()));
        if (self->m_hClientConn == nullptr) {
            self->Signal([self] { self->m_bDone = true; });
        }
    }

    static int OnStarted(void* outer, int32_t, int32_t plexerId)
    {
        auto* self = static_cast<ControlEcho*>(outer);
        self->m_api.Proxy_OnStartProxyThread(self->m_hProxy, plexerId);
        self->Signal([self] { ++self->m_nStarted; });
        return 1;
    }

    static int OnTcpEvent(void* client, int32_t type, const uint8_t* record, int32_t length, int64_t* out)
    {
        auto* self = static_cast<ControlEcho*>(client);
        // Control id and handle lead the records of the events the echo acts on: read where they lie.
        if (length < 12) {
            return 0;
        }
        CApiSerial clsRecord;
        clsRecord.SetBuffer(record, std::min(length, 16));
        std::int32_t ctrl = 0;
        std::int64_t handle = 0;
        clsRecord.ReadInt(ctrl).ReadInt64(handle);
        void* conn = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
        switch (type) {
        case CApiEventTypes::enEventAccept:
            *out = handle;
            return 1;
        case CApiEventTypes::enEventConnected:
            self->SendNext();
            return 0;
        case CApiEventTypes::enEventPacket: {
            std::int32_t size = 0;
            if (length < 16) {
                return 0;
            }
            clsRecord.ReadInt(size);
            if (ctrl == kServerCtrl) {
                self->m_api.CtrlSendOne(self->m_hServerCtrl, conn, record + 16, size, 0);
            } else {
                self->OnAnswer();
            }
            return 0;
        }
        case CApiEventTypes::enEventConnClosed:
            if (ctrl == kClientCtrl) {
                self->Signal([self] { self->m_bDone = true; });
            }
            return 0;
        default:
            return 0;
        }
    }
    static int OnUdpEvent(void*, int32_t, const uint8_t*, int32_t) { return 0; }
    static int OnMessage(void*, int32_t, const uint8_t*, int32_t) { return 0; }

    void SendNext()
    {
        std::vector<std::uint8_t> payload(static_cast<std::size_t>(m_payload), static_cast<std::uint8_t>(m_sent));
        CApiSerial clsPacket;
        CApiSockHead::MakePacket(clsPacket, 1, 0, payload.data(), m_payload, false);
        m_sentAt = Clock::now();
        if (m_sent++ == 0) {
            m_start = m_sentAt;
        }
        m_api.CtrlSendOne(m_hClientCtrl, m_hClientConn, clsPacket.GetData(), clsPacket.GetSize(), 0);
    }

    void OnAnswer()
    {
        m_result.latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_sentAt).count());
        if (m_sent < kRounds) {
            SendNext();
            return;
        }
        Signal([this] {
            m_result.seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
            m_bDone = true;
        });
    }

    const ApiModuleExports& m_api;
    bool m_bWindowClient;
    int m_payload;
    int m_port = 0;
    void* m_hInst = nullptr;
    void* m_hProxy = nullptr;
    void* m_hClientCtrl = nullptr;
    void* m_hServerCtrl = nullptr;
    void* m_hClientConn = nullptr;
    int m_sent = 0;
    Clock::time_point m_start;
    Clock::time_point m_sentAt;
    Result m_result;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nStarted = 0;
    bool m_bDone = false;
};

// ---- Report -----------------------------------------------------------------------------------------------------

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double Rate(const Result& result)
{
    return result.seconds > 0 ? static_cast<double>(result.latenciesUs.size()) / result.seconds : 0;
}

void Report(const char* name, const Result& result)
{
    if (result.seconds <= 0) {
        std::printf("  %-44s did not finish\n", name);
        return;
    }
    std::printf("  %-44s %9.0f messages/s   latency median %7.1f us, 99th %7.1f us\n", name, Rate(result),
                Percentile(result.latenciesUs, 0.5), Percentile(result.latenciesUs, 0.99));
}

// Time per message and median latency of the slower way over the faster; the median latency stays steady when
// other load on the machine stretches a run.
void Ratio(const char* what, const Result& slower, const Result& faster)
{
    if (Rate(slower) > 0 && Rate(faster) > 0) {
        std::printf("  %-44s %9.2f time per message, %5.2f median latency\n", what, Rate(faster) / Rate(slower),
                    Percentile(slower.latenciesUs, 0.5) / Percentile(faster.latenciesUs, 0.5));
    }
}

// The run of median rate among several.
Result Median(std::vector<Result> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return Rate(a) < Rate(b); });
    return runs[runs.size() / 2];
}

}  // namespace

int main()
{
    ApiSetAssertHook([](const char* file, int line, const char* condition) {
        std::fprintf(stderr, "assert %s:%d %s\n", file, line, condition);
    });
    if (BindModule(NET_MODULE_PATH) != 1) {
        std::fprintf(stderr, "%s cannot be bound (missing: %s)\n", NET_MODULE_PATH, GetMissingExport());
        return 1;
    }
    const ApiModuleExports module = g_moduleExports;
    const ApiModuleExports linkedIn = LinkedInExports();
    // Each way runs this often, the ways taking turns, so that a burst of other load on the machine does not
    // fall on one way alone; the median run is reported.
    constexpr int kRepeats = 5;
    for (const int payload : {64, 4096}) {
        std::vector<Result> plexers;
        std::vector<Result> linkedThreaded;
        std::vector<Result> moduleThreaded;
        std::vector<Result> linkedWindow;
        std::vector<Result> moduleWindow;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            plexers.push_back(RunThroughPlexers(payload, kRounds));
            linkedThreaded.push_back(ControlEcho(linkedIn, false, payload).Run());
            moduleThreaded.push_back(ControlEcho(module, false, payload).Run());
            linkedWindow.push_back(ControlEcho(linkedIn, true, payload).Run());
            moduleWindow.push_back(ControlEcho(module, true, payload).Run());
        }
        std::printf("payload %d bytes, %d round trips (each message goes there and back, one in flight), median of "
                    "%d runs\n",
                    payload, kRounds, kRepeats);
        Report("plexers, raw connections (PlexerEcho)", Median(plexers));
        Report("controls linked in, threaded plexers", Median(linkedThreaded));
        Report("module exports, threaded plexers", Median(moduleThreaded));
        Report("controls linked in, client on the GLib loop", Median(linkedWindow));
        Report("module exports, client on the GLib loop", Median(moduleWindow));
        Ratio("module, threaded / plexers", Median(moduleThreaded), Median(plexers));
        Ratio("module / linked in, threaded (the boundary)", Median(moduleThreaded), Median(linkedThreaded));
        Ratio("module / linked in, GLib loop (the boundary)", Median(moduleWindow), Median(linkedWindow));
    }
    UnbindModule();
    return 0;
}
