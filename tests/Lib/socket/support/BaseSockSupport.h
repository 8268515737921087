#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Lib/socket/CApiBlockingIo.h"

// Helpers of the socket-layer tests. They use the system calls directly, so the code under test is never its own
// witness. Every wait is bounded.

// Owns one descriptor.
class BaseFd {
public:
    BaseFd() = default;
    explicit BaseFd(int fd) : m_fd(fd) {}
    ~BaseFd() { Reset(); }
    BaseFd(BaseFd&& other) noexcept : m_fd(other.Release()) {}
    BaseFd& operator=(BaseFd&& other) noexcept;
    BaseFd(const BaseFd&) = delete;
    BaseFd& operator=(const BaseFd&) = delete;

    int Get() const { return m_fd; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

int BaseCountOpenFds();
bool BaseIsNonBlocking(int fd);
bool BaseIsCloseOnExec(int fd);
// Waits at most ms for the events; answers the events seen (0 on timeout).
short BaseWaitFor(int fd, short events, int ms);

// A TCP listener on 127.0.0.1 with a port chosen by the system.
BaseFd BaseListen(int backlog, int& port);
// A port of 127.0.0.1 nobody listens on: it was bound a moment ago and released.
int BaseClosedPort();
// A non-blocking TCP socket whose connect to 127.0.0.1:port has been issued; whether it completes, is under way
// or already failed shows when it polls writable.
BaseFd BaseStartConnect(int port);
// Accepts one connection within ms (or -1).
BaseFd BaseAcceptWithin(int listenFd, int ms);

// A listener whose queue is full, so a connect to it neither completes nor fails until the queue drains.
class BaseStalledListener {
public:
    BaseStalledListener();
    int Port() const { return m_port; }
    // False when the system completed even the connect meant to stall, so the scene could not be set.
    bool IsStalled() const { return m_bStalled; }

private:
    int m_port = 0;
    bool m_bStalled = false;
    BaseFd m_listener;
    std::vector<BaseFd> m_fillers;
};

// Echoes every byte of every TCP connection back; connections stay open until the client closes them.
class BaseTcpEchoServer {
public:
    BaseTcpEchoServer();
    ~BaseTcpEchoServer();
    int Port() const { return m_port; }

private:
    void Run();

    int m_port = 0;
    BaseFd m_listener;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Sends every datagram back to its sender.
class BaseUdpEchoServer {
public:
    BaseUdpEchoServer();
    ~BaseUdpEchoServer();
    int Port() const { return m_port; }

private:
    void Run();

    int m_port = 0;
    BaseFd m_socket;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Stands in for the main instance: remembers what was registered and may be set to closing.
class BaseFakeRegistry : public CApiBlockingRegistry {
public:
    bool Register(int nSerial, int hCancelSock) override;
    void Unregister(int nSerial) override;
    bool IsClosing() const override { return m_bClosing; }

    std::atomic<bool> m_bClosing{false};
    // The instance starts closing right after accepting a registration, while the request is under way.
    std::atomic<bool> m_bCloseAfterRegister{false};
    std::atomic<int> m_nRegisterCount{0};
    std::atomic<int> m_nUnregisterCount{0};
    std::atomic<int> m_nSerial{0};
    std::atomic<int> m_nUnregisteredSerial{0};
    std::atomic<int> m_hCancelSock{-1};
};
