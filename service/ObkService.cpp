#include "service/ObkService.h"

#include <algorithm>
#include <csignal>
#include <iostream>

#include <httplib.h>

#include "service/live/LivePages.h"
#include "service/pages/descriptor/DescriptorPage.h"
#include "service/pages/descriptor/ServerTimePage.h"
#include "service/pages/descriptor/TabMenuPage.h"
#include "service/pages/descriptor/UpdateCatalog.h"
#include "service/pages/descriptor/VersionReportPages.h"
#include "service/pages/members/ListeningLogPages.h"
#include "service/pages/members/LoginPages.h"
#include "service/pages/members/MemberPages.h"
#include "service/pages/members/MemberServicePages.h"
#include "service/pages/members/MemoWritePage.h"
#include "service/pages/panels/ChatIntroPage.h"
#include "service/pages/panels/GiftGivePage.h"
#include "service/pages/panels/MemberPanelPages.h"
#include "service/pages/panels/NewsPages.h"
#include "service/pages/panels/PopupPages.h"
#include "service/pages/panels/ProgrammePanelPages.h"
#include "service/pages/panels/RoomNoticePages.h"
#include "service/pages/panels/TabMenuStrip.h"
#include "service/pages/programme/ChatListPages.h"
#include "service/pages/programme/ChatRoomPlan.h"
#include "service/pages/programme/HeadCountPage.h"
#include "service/pages/programme/ProgrammePages.h"
#include "service/pages/programme/TitlePage.h"
#include "service/pages/window/NoticePage.h"
#include "service/pages/window/SearchResultPage.h"
#include "service/pages/window/StaticPages.h"
#include "service/pages/window/TimedListPages.h"
#include "service/server/ListeningServer.h"
#include "service/server/RouteTable.h"
#include "service/server/ServerClock.h"
#include "service/server/ServiceAddresses.h"
#include "service/store/SessionKeys.h"

namespace obk {

namespace {

// Only the range is checked here. The ports kept afterwards are the ones Bind or the servers
// report, not the configured numbers.
bool IsListenPort(int port)
{
    return port >= 0 && port <= 65535;
}

// An empty list of room ports is refused, so a successful Start always runs at least one room
// server.
bool AreListenPorts(const std::vector<int>& ports)
{
    return !ports.empty() && std::all_of(ports.begin(), ports.end(), IsListenPort);
}

// The rooms the plan deals to one of the room servers.
std::vector<RoomServer::Room> RoomsOf(const std::vector<ChatRoomPlan::Room>& plan, std::size_t server)
{
    // Keeps the plan's order. A server index that no plan entry names gets an empty list.
    std::vector<RoomServer::Room> rooms;
    for (const ChatRoomPlan::Room& room : plan) {
        if (room.server == server) {
            rooms.push_back({room.key, room.administrators});
        }
    }
    return rooms;
}

// The version goes into a descriptor line as it is.
bool IsVersionText(const std::string& version)
{
    // Accepts 1 to 31 bytes of printable ASCII other than space. A byte at or above 0x80 is
    // refused whether char is signed (it compares at or below ' ') or unsigned (it compares above
    // '~').
    if (version.empty() || version.size() > 31) {
        return false;
    }
    for (const char c : version) {
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

}  // namespace

ObkService::ObkService() = default;

ObkService::~ObkService()
{
    // Start and Fail also call Stop on a partly started service, so it deals with whatever subset
    // of parts is running.
    Stop();
}

bool ObkService::Start(const ServiceConfig& config)
{
    // Restarting a running service first shuts everything down. The old error is cleared only
    // after Stop, so a new attempt begins without the last message.
    Stop();
    m_error.clear();
    if (!ServiceAddresses::IsLoopbackHost(config.host)) {
        return Fail("the host must be an IPv4 loopback address such as 127.0.0.1, not \"" + config.host +
                    "\": the stand-in serves this machine only");
    }
    // Every port is checked before anything is opened, so a bad config never touches the data
    // folder.
    if (!IsListenPort(config.httpPort) || !IsListenPort(config.httpsPort) || !IsListenPort(config.chatPort) ||
        !AreListenPorts(config.roomPorts) || !IsListenPort(config.headCountPort)) {
        return Fail("a port is out of range");
    }
    if (config.roomCapacity <= 0) {
        return Fail("a chat room must take at least one member");
    }
    if (config.chatLoginLimit.count() <= 0) {
        return Fail("the chat login limit must be positive");
    }
    if (!IsVersionText(config.offerVersion)) {
        return Fail("the offered version must be a short text without spaces, such as 2.056");
    }
    // An empty server time is allowed and makes the clocks follow local time. Any other value is
    // returned by ServerClock::Now as it is, so it must be a well-formed stamp.
    if (!config.serverTime.empty() && !ServerClock::IsStamp(config.serverTime)) {
        return Fail("the server time must be a valid YYYYMMDDhhmmss, not \"" + config.serverTime + "\"");
    }
    // The store path and the log path both come from the folder, so Prepare must succeed before
    // either is opened.
    if (!m_folder.Prepare(config.dataDir)) {
        return Fail("cannot create or use the data folder \"" + config.dataDir + "\"");
    }
    if (!m_store.Open(StorePath())) {
        // Store::Open's own message is passed on unchanged.
        return Fail(m_store.Error());
    }
    // The head-count list is asked for over http beside the chat servers, so its requests are logged too.
    if (!m_log.Open(RequestLogPath())) {
        return Fail("cannot open the request log " + RequestLogPath());
    }
    // A client that closes its connection early must cost an answer, not the process; the http servers' writes
    // would otherwise raise SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    return config.chatOnly ? StartChat(config) : StartWeb(config);
}

bool ObkService::StartChat(const ServiceConfig& config)
{
    // One ChatIdentity, built on the pinned or the local clock, is handed to the notification
    // server and to every room server.
    NotifyServer::Options options;
    options.host = config.host;
    options.port = config.chatPort;
    options.loginLimit = config.chatLoginLimit;
    const ChatIdentity identity(m_store, SessionKeys(m_store, ServerClock(config.serverTime)));
    if (!m_notify.Start(options, identity)) {
        return Fail("cannot listen for chat on " + config.host + ":" + std::to_string(config.chatPort));
    }
    // The head-count listener starts after the rooms because it is given pointers to the room
    // servers collected from m_rooms.
    return StartRooms(config, identity) && StartHeadCounts(config);
}

bool ObkService::StartRooms(const ServiceConfig& config, const ChatIdentity& identity)
{
    // The plan is made for as many room servers as there are ports, and RoomsOf picks out each
    // server's share by its index.
    const std::vector<ChatRoomPlan::Room> plan = ChatRoomPlan::Rooms(config.roomPorts.size());
    for (std::size_t server = 0; server < config.roomPorts.size(); ++server) {
        RoomServer::Options options;
        options.host = config.host;
        options.port = config.roomPorts[server];
        options.rooms = RoomsOf(plan, server);
        options.capacity = config.roomCapacity;
        options.loginLimit = config.chatLoginLimit;
        // A server is kept in m_rooms only once it listens. On a failure, the failed server is
        // dropped with this local pointer, and Fail stops the servers already kept.
        auto room = std::make_unique<RoomServer>();
        if (!room->Start(options, identity)) {
            return Fail("cannot listen for chat rooms on " + config.host + ":" + std::to_string(options.port));
        }
        m_rooms.push_back(std::move(room));
    }
    return true;
}

bool ObkService::StartHeadCounts(const ServiceConfig& config)
{
    // The head-count list is served over plain http only.
    m_headCounts = std::make_unique<ListeningServer>(std::make_unique<httplib::Server>());
    const int port = m_headCounts->Bind(config.host, config.headCountPort);
    if (port < 0) {
        return Fail("cannot listen for the head-count list on " + config.host + ":" +
                    std::to_string(config.headCountPort));
    }
    // The page keeps raw pointers into m_rooms, which is why Stop resets m_headCounts before it
    // clears m_rooms.
    std::vector<const RoomServer*> servers;
    for (const std::unique_ptr<RoomServer>& room : m_rooms) {
        servers.push_back(room.get());
    }
    RouteTable routes;
    HeadCountPage(std::move(servers)).AddRoutes(routes);
    routes.MountOn(m_headCounts->Server(), m_log);
    m_headCounts->Run();
    // The bound port is recorded only once the listener runs, and StartWeb reads it afterwards for
    // ServiceAddresses.
    m_headCountPort = port;
    return true;
}

bool ObkService::StartWeb(const ServiceConfig& config)
{
    // Certificates are prepared before any chat server starts, so a TLS failure stops the start
    // before any server is listening.
    if (!m_tls.Prepare(m_folder, config.host)) {
        return Fail(m_tls.Error());
    }
    if (m_tls.MadeNewAuthority()) {
        std::cerr << "obk-service: made a new certificate authority " << m_tls.AuthorityPath()
                  << "; clients must be told to trust it\n";
    }
    // Chat must be up first, because ServiceAddresses below takes m_notify.Port() and
    // m_headCountPort, which are set only once those servers listen.
    if (!StartChat(config)) {
        return false;
    }

    auto tlsServer = std::make_unique<httplib::SSLServer>(m_tls.ServerPath().c_str(), m_tls.ServerKeyPath().c_str());
    if (!tlsServer->is_valid()) {
        return Fail("cannot load the server certificate " + m_tls.ServerPath());
    }
    // Both servers are bound before either runs. A port clash on the second leaves neither
    // serving, and Fail then destroys both.
    m_http = std::make_unique<ListeningServer>(std::make_unique<httplib::Server>());
    m_https = std::make_unique<ListeningServer>(std::move(tlsServer));
    const int httpPort = m_http->Bind(config.host, config.httpPort);
    if (httpPort < 0) {
        return Fail("cannot listen for http on " + config.host + ":" + std::to_string(config.httpPort));
    }
    const int httpsPort = m_https->Bind(config.host, config.httpsPort);
    if (httpsPort < 0) {
        return Fail("cannot listen for https on " + config.host + ":" + std::to_string(config.httpsPort));
    }
    // The addresses carry the ports that Bind returned rather than the configured ones.
    m_addresses =
        std::make_unique<ServiceAddresses>(config.host, httpPort, httpsPort, m_notify.Port(), m_headCountPort);

    // The clock and the SessionKeys below are each built once from the same config and passed to
    // every page that needs them.
    const ServerClock clock(config.serverTime);
    RouteTable routes;
    DescriptorPage(*m_addresses, config.offerVersion, config.peerStreams).AddRoutes(routes);
    VersionReportPages(m_store).AddRoutes(routes);
    UpdateCatalog(*m_addresses).AddRoutes(routes);
    TabMenuPage(*m_addresses).AddRoutes(routes);
    ServerTimePage(clock).AddRoutes(routes);
    StaticPages().AddRoutes(routes);
    SearchResultPage().AddRoutes(routes);
    TimedListPages(*m_addresses, clock).AddRoutes(routes);
    NoticePage(*m_addresses).AddRoutes(routes);
    const SessionKeys keys(m_store, clock);
    LoginPages(m_store, keys).AddRoutes(routes);
    MemberServicePages(m_store, keys).AddRoutes(routes);
    MemoWritePage(m_store, keys, m_notify).AddRoutes(routes);
    MemberPages(m_store, keys).AddRoutes(routes);
    ListeningLogPages(m_store, keys).AddRoutes(routes);
    ProgrammePages(*m_addresses, clock).AddRoutes(routes);
    ChatListPages(*m_addresses, RoomPorts()).AddRoutes(routes);
    LivePages(m_store, keys, clock, config.streamDir, config.peerStreams).AddRoutes(routes);
    TitlePage(clock).AddRoutes(routes);
    TabMenuStrip(*m_addresses).AddRoutes(routes);
    NewsPages(*m_addresses).AddRoutes(routes);
    ProgrammePanelPages(*m_addresses, clock).AddRoutes(routes);
    PopupPages(*m_addresses, clock).AddRoutes(routes);
    MemberPanelPages(m_store, keys, *m_addresses, clock).AddRoutes(routes);
    ChatIntroPage(clock).AddRoutes(routes);
    GiftGivePage(m_store, keys, m_notify).AddRoutes(routes);
    RoomNoticePages(m_store, keys, m_notify).AddRoutes(routes);
    // The same table is mounted on both servers, so every route answers alike over http and https,
    // and both write to m_log.
    routes.MountOn(m_http->Server(), m_log);
    routes.MountOn(m_https->Server(), m_log);

    // Run comes last, after the routes are mounted on both servers.
    m_http->Run();
    m_https->Run();
    return true;
}

void ObkService::Stop()
{
    // The servers go first: their request threads use the store and the log, push to the chat server and count
    // the rooms' members.
    m_https.reset();
    m_http.reset();
    m_headCounts.reset();
    // -1 is what HeadCountPort() reports while stopped.
    m_headCountPort = -1;
    m_rooms.clear();
    // The notification server stops only after the web servers and rooms, since the memo, gift and
    // room-notice pages push to it.
    m_notify.Stop();
    // Dropping the addresses makes HttpPort, HttpsPort and both descriptor addresses report a
    // stopped service.
    m_addresses.reset();
    m_log.Close();
    // The store closes last, because any server stopped above could have been using it until then.
    m_store.Close();
}

std::vector<int> ObkService::RoomPorts() const
{
    std::vector<int> ports;
    // The ports are read from the running servers, so this is empty while stopped and also filled
    // in chat-only mode.
    for (const std::unique_ptr<RoomServer>& room : m_rooms) {
        ports.push_back(room->Port());
    }
    return ports;
}

int ObkService::HttpPort() const
{
    // Also -1 in chat-only mode, since only StartWeb creates the addresses.
    return m_addresses ? m_addresses->HttpPort() : -1;
}

int ObkService::HttpsPort() const
{
    return m_addresses ? m_addresses->HttpsPort() : -1;
}

std::string ObkService::StorePath() const
{
    return m_folder.File(Store::kFileName);
}

std::string ObkService::RequestLogPath() const
{
    return m_folder.File(RequestLog::kFileName);
}

std::string ObkService::DescriptorAddress() const
{
    // Empty while stopped or when only the chat servers run.
    return m_addresses ? m_addresses->Https(DescriptorPage::kPath) : std::string();
}

std::string ObkService::HttpDescriptorAddress() const
{
    return m_addresses ? m_addresses->Http(DescriptorPage::kPath) : std::string();
}

// Shuts everything down, then keeps the message. Returning false lets every start step end with
// return Fail(...).
bool ObkService::Fail(std::string error)
{
    Stop();
    m_error = std::move(error);
    return false;
}

}  // namespace obk
