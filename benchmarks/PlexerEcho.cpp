/*
 * Echoes framed packets between two threaded plexers over loopback TCP. RunThroughPlexers starts
 * the server side, waits for its listening port, then starts the client and posts a ConnectItem so
 * the connect is made on the client plexer's thread, and waits for the client to finish. Each
 * EchoSide registers itself on its plexer under kClientId and owns its CApiSock objects, keyed by
 * socket handle. For each whole packet, the server sends it back, while the client records the
 * round trip and sends the next. Signal and WaitFor share m_mutex and m_changed between the plexer
 * threads and the caller.
 */
#include "benchmarks/PlexerEcho.h"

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

namespace {

using Clock = std::chrono::steady_clock;
// Both sides register under this id, and a ConnectItem is routed to it.
constexpr int kClientId = 1;

// Asks the client side to connect, on its plexer's thread.
class ConnectItem : public CApiPlexerItem {
public:
    int GetDestClient() const override { return kClientId; }
    // Release does nothing: the item lives on the stack of RunThroughPlexers.
    void Release() override {}
};

// One side of the echo: the server answers every packet with the same bytes; the client sends the next packet
// when the answer to the last one is in.
class EchoSide : public CApiPlexerClient, public CApiPlexerOwner {
public:
    EchoSide(bool server, int payload, int rounds) : m_bServer(server), m_payload(payload), m_rounds(rounds)
    {
        m_setting = CApiTcpSetting::ClientDefaults();
    }

    void OnPlexerStarted(std::uint32_t, CApiPlexerHandle* pHandle) override
    {
        m_pPlexer = static_cast<CApiBaseMplexer*>(pHandle);
        m_pPlexer->RegClient(kClientId, this);
        // Port 0 lets the system pick a free port; it is read back under the lock, because a
        // nonzero m_port is what the caller waits for.
        if (m_bServer) {
            m_pPlexer->AddListen(kClientId, "127.0.0.1", 0);
            Signal([this] { m_port = m_pPlexer->GetListenPort(0); });
        }
    }
    void OnPlexerClosed(std::uint32_t) override {}
    bool OnPlexerMessage(std::uint32_t, CApiPlexerItem*) override { return false; }
    void OnPlexerTimer(std::uint32_t, int) override {}

    void OnAccept(const CApiSockUni& clsUni) override
    {
        auto sock = std::make_unique<CApiSock>();
        sock->InitAccepted(this, m_setting, clsUni, this, 0);
        m_socks[clsUni.m_hSock] = std::move(sock);
    }

    int OnSockEvent(int nCode, const CApiSockUni& clsUni) override
    {
        const auto found = m_socks.find(clsUni.m_hSock);
        // An event is not taken when its handle is unknown or its stored uni differs, so that
        // other clients of the plexer can take it.
        if (found == m_socks.end() || !(found->second->GetSockUni() == clsUni)) {
            return enSockNotMine;
        }
        CApiSock& sock = *found->second;
        if (nCode == enSockConnect) {
            sock.SetConnected();
            SendNext(sock);
        } else if (nCode == enSockRead) {
            sock.ReadSocket();
            CApiSerial packet;
            // Drains every packet this read brought in, for as long as ProcessRead returns 33;
            // Init empties the buffer before the next one.
            while (sock.ProcessRead(packet) == 33) {
                OnPacket(sock, packet);
                packet.Init();
            }
        }
        return enSockHandled;
    }

    void OnClose() override { m_socks.clear(); }
    void OnTimer(int) override {}
    void OnCheck() override {}
    // The only message posted is the ConnectItem. If AsyncConnect fails, the descriptor is closed
    // and m_done is set, so the waiting caller returns at once with an empty result.
    void OnMessage(CApiPlexerItem*) override
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_serverPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        CApiSockUni uni(fd, -1);
        if (!m_pPlexer->AsyncConnect(uni, address)) {
            close(fd);
            Signal([this] { m_done = true; });
            return;
        }
        auto sock = std::make_unique<CApiSock>();
        sock->InitConnecting(this, m_setting, uni, this, 0);
        m_socks[fd] = std::move(sock);
    }
    void Trace(int, CApiString*) override {}

    template <typename Change>
    void Signal(Change change)
    {
        std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    template <typename Ready>
    bool WaitFor(Ready ready, std::chrono::seconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, ready);
    }

    // Set by RunThroughPlexers before the client plexer starts, so OnMessage finds it filled.
    int m_serverPort = 0;
    int m_port = 0;
    bool m_done = false;
    EchoResult m_result;

private:
    void SendNext(CApiSock& sock)
    {
        // Every byte holds the low byte of the send count: the 300th send (m_sent 299) fills it
        // with 43.
        std::vector<std::uint8_t> payload(static_cast<std::size_t>(m_payload), static_cast<std::uint8_t>(m_sent));
        CApiSerial packet;
        CApiSockHead::MakePacket(packet, 1, 0, payload.data(), m_payload, false);
        m_sentAt = Clock::now();
        // The first send starts the clock for the whole run, which ends at the last answer.
        if (m_sent++ == 0) {
            m_start = m_sentAt;
        }
        sock.Send(packet);
    }

    void OnPacket(CApiSock& sock, CApiSerial& packet)
    {
        if (m_bServer) {
            sock.Send(packet);
            return;
        }
        m_result.latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_sentAt).count());
        // m_sent counts packets sent, so with 20000 rounds the 20000th answer ends the run instead
        // of sending again.
        if (m_sent < m_rounds) {
            SendNext(sock);
            return;
        }
        Signal([this] {
            m_result.seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
            m_done = true;
        });
    }

    bool m_bServer;
    int m_payload;
    int m_rounds;
    int m_sent = 0;
    CApiTcpSetting m_setting;
    CApiBaseMplexer* m_pPlexer = nullptr;
    // The map owns the sockets; OnClose clears it.
    std::map<int, std::unique_ptr<CApiSock>> m_socks;
    Clock::time_point m_start;
    Clock::time_point m_sentAt;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace

EchoResult RunThroughPlexers(int payload, int rounds)
{
    EchoSide server(true, payload, rounds);
    EchoSide client(false, payload, rounds);
    const std::unique_ptr<CApiThrMplexer, CApiThrMplexer::CReleaser> serverPlexer(new CApiThrMplexer);
    const std::unique_ptr<CApiThrMplexer, CApiThrMplexer::CReleaser> clientPlexer(new CApiThrMplexer);
    serverPlexer->Start(1, 0, &server);
    if (!server.WaitFor([&] { return server.m_port != 0; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the server plexer did not listen\n");
        // An empty result has seconds 0, which callers can take as a run that did not finish.
        return {};
    }
    // The port is copied before the client plexer starts, so that OnMessage sees it.
    client.m_serverPort = server.m_port;
    clientPlexer->Start(2, 0, &client);
    ConnectItem connect;
    clientPlexer->PostItem(&connect);
    // If the wait times out, m_result keeps seconds at 0.
    client.WaitFor([&] { return client.m_done; }, std::chrono::seconds(120));
    clientPlexer->Stop();
    serverPlexer->Stop();
    return client.m_result;
}
