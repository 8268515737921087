#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace obk {

// Runs one httplib server on a thread of its own, from binding its port to stopping it.
class ListeningServer {
public:
    explicit ListeningServer(std::unique_ptr<httplib::Server> server);
    ~ListeningServer();
    ListeningServer(const ListeningServer&) = delete;
    ListeningServer& operator=(const ListeningServer&) = delete;

    httplib::Server& Server() { return *m_server; }
    // The port now listening: the one asked for, or the system's choice for 0; -1 when the bind fails.
    // Clients may connect from here on; they are answered once Run has been called.
    int Bind(const std::string& host, int port);
    void Run();
    // Returns once the server has stopped accepting and its request threads have ended.
    void Stop();

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_bound = false;
    std::thread m_thread;
    std::future<void> m_finished;
};

}  // namespace obk
