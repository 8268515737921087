#include "service/server/ListeningServer.h"

#include <sys/socket.h>

#include <chrono>

#include <httplib.h>

namespace obk {

namespace {

constexpr time_t kKeepAliveSeconds = 2;
constexpr std::size_t kMostBodyBytes = 1 << 20;

}  // namespace

ListeningServer::ListeningServer(std::unique_ptr<httplib::Server> server) : m_server(std::move(server))
{
    // httplib's default shares the port with any later listener (SO_REUSEPORT); a second service started on
    // a taken port must fail instead of receiving half of the requests.
    m_server->set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A request thread waits this long on an idle kept-alive connection, which also bounds how long Stop takes.
    m_server->set_keep_alive_timeout(kKeepAliveSeconds);
    m_server->set_payload_max_length(kMostBodyBytes);
}

ListeningServer::~ListeningServer()
{
    Stop();
}

int ListeningServer::Bind(const std::string& host, int port)
{
    if (port == 0) {
        port = m_server->bind_to_any_port(host);
    } else if (!m_server->bind_to_port(host, port)) {
        port = -1;
    }
    m_bound = port > 0;
    return m_bound ? port : -1;
}

void ListeningServer::Run()
{
    std::promise<void> finished;
    m_finished = finished.get_future();
    m_thread = std::thread([server = m_server.get(), finished = std::move(finished)]() mutable {
        server->listen_after_bind();
        finished.set_value();
    });
}

void ListeningServer::Stop()
{
    if (!m_bound) {
        return;
    }
    // Only the accept loop closes the listening socket, so a bound server that never ran is run to be closed.
    if (!m_thread.joinable()) {
        Run();
    }
    // httplib ignores a stop that comes before its accept loop has started; asking until the loop has ended
    // covers a Stop right after Run.
    do {
        m_server->stop();
    } while (m_finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    m_thread.join();
    m_bound = false;
}

}  // namespace obk
