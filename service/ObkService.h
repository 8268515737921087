#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/chat/NotifyServer.h"
#include "service/chat/RoomServer.h"
#include "service/server/DataFolder.h"
#include "service/server/RequestLog.h"
#include "service/server/ServiceConfig.h"
#include "service/server/TlsCredentials.h"
#include "service/store/Store.h"

namespace obk {

class ListeningServer;
class ServiceAddresses;

// The stand-in of the broadcaster's web service: one route table served over http and over https on the
// loopback host, with its certificates, store and request log in the data folder, and the chat servers (the
// notification server, the room servers and the listener of the rooms' head-counts) on the same store, or the chat
// servers alone. Start and Stop are called from one thread; requests are answered on the servers' own threads in
// between.
class ObkService {
public:
    ObkService();
    ~ObkService();
    ObkService(const ObkService&) = delete;
    ObkService& operator=(const ObkService&) = delete;

    // True once every server listens; false with Error() set, and nothing left running, otherwise.
    bool Start(const ServiceConfig& config);
    void Stop();

    int HttpPort() const;
    int HttpsPort() const;
    // The notification chat server's bound port.
    int ChatPort() const { return m_notify.Port(); }
    // The room servers' bound ports, in the order they were asked for; empty while stopped.
    std::vector<int> RoomPorts() const;
    // The head-count list's bound port; -1 while stopped.
    int HeadCountPort() const { return m_headCountPort; }
    // Where the web side pushes notifications to logged-in listeners.
    NotifyServer& Notifications() { return m_notify; }
    // Absolute paths into the data folder.
    const std::string& CaPath() const { return m_tls.AuthorityPath(); }
    std::string StorePath() const;
    std::string RequestLogPath() const;
    // Where a client starts: the descriptor over https (trusting CaPath) and over http.
    std::string DescriptorAddress() const;
    std::string HttpDescriptorAddress() const;

    const std::string& Error() const { return m_error; }

private:
    bool StartChat(const ServiceConfig& config);
    bool StartRooms(const ServiceConfig& config, const ChatIdentity& identity);
    bool StartHeadCounts(const ServiceConfig& config);
    bool StartWeb(const ServiceConfig& config);
    bool Fail(std::string error);

    DataFolder m_folder;
    TlsCredentials m_tls;
    Store m_store;
    RequestLog m_log;
    std::unique_ptr<ListeningServer> m_http;
    std::unique_ptr<ListeningServer> m_https;
    std::unique_ptr<ServiceAddresses> m_addresses;
    NotifyServer m_notify;
    std::vector<std::unique_ptr<RoomServer>> m_rooms;
    std::unique_ptr<ListeningServer> m_headCounts;
    int m_headCountPort = -1;
    std::string m_error;
};

}  // namespace obk
