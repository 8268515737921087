#include "platform/relay/RelayServer.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/relay/StreamRing.h"

namespace platform {
namespace {

// The longest a connection that stopped reading or writing can hold a server thread; ending the relay waits
// for those threads.
constexpr time_t kStuckPeerSeconds = 1;
constexpr std::size_t kChunkBytes = 16 * 1024;

// One player being served: its place among the readers, held for as long as its answer lives, and how far
// into the stream it has got.
struct Reader {
    explicit Reader(std::atomic<int>& readers) : readers(readers), countOnArrival(readers.fetch_add(1) + 1) {}
    ~Reader() { readers.fetch_sub(1); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::atomic<int>& readers;
    const int countOnArrival;
    std::uint64_t position = 0;
    std::string chunk;
};

}  // namespace

RelayServer::RelayServer(StreamRing& ring, const RelayOptions& options)
    : m_ring(ring), m_maxReaders(options.maxReaders)
{
    // The body has no length and ends only with the connection, so a connection carries one answer.
    m_server.set_keep_alive_max_count(1);
    m_server.set_keep_alive_timeout(kStuckPeerSeconds);
    m_server.set_read_timeout(kStuckPeerSeconds, 0);
    m_server.set_write_timeout(kStuckPeerSeconds, 0);
    m_server.Get(".*", [this](const httplib::Request&, httplib::Response& response) { Answer(response); });

    const int port = m_server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    m_port = port;
    m_listener = std::thread([this] {
        m_server.listen_after_bind();
        m_listenEnded = true;
    });
}

RelayServer::~RelayServer()
{
    if (!m_listener.joinable()) {
        return;
    }
    // The server takes a stop only once its listener runs; a stop before that would be lost and the join
    // below would never return.
    while (!m_server.is_running() && !m_listenEnded) {
        std::this_thread::yield();
    }
    m_server.stop();
    m_listener.join();
}

void RelayServer::Answer(httplib::Response& response)
{
    auto reader = std::make_shared<Reader>(m_readers);
    if (reader->countOnArrival > m_maxReaders) {
        response.status = 503;
        return;
    }
    // A player that comes while the source is still being reached waits for its first bytes, so that its
    // answer carries the source's content type.
    const std::optional<std::string> contentType = m_ring.WaitForBegin();
    if (!contentType) {
        response.status = 503;
        return;
    }
    reader->position = m_ring.JoinPosition();
    // A player asking for a range still gets the live stream from where it joins, not a partial answer.
    response.status = 200;
    response.set_content_provider(*contentType, [&ring = m_ring, reader](std::size_t, httplib::DataSink& sink) {
        if (!ring.Read(reader->position, reader->chunk, kChunkBytes)) {
            sink.done();
            return true;
        }
        return sink.write(reader->chunk.data(), reader->chunk.size());
    });
}

}  // namespace platform
