#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/relay/RelayOptions.h"

typedef void CURL;
typedef void CURLM;

namespace platform {

class StreamRing;

// Receives the source's stream into the ring on a thread of its own, until the stream ends or the fetch is
// destroyed. It reports kStreaming once the first bytes are in the ring and kTrouble when the stream is
// over by itself: a live stream has no end, so every end is a failure.
class SourceFetch {
public:
    using Report = std::function<void(int state)>;

    SourceFetch(std::string url, const RelayOptions& options, StreamRing& ring, Report report);
    ~SourceFetch();
    SourceFetch(const SourceFetch&) = delete;
    SourceFetch& operator=(const SourceFetch&) = delete;

private:
    struct EasyCleanup {
        void operator()(CURL* curl) const;
    };
    struct MultiCleanup {
        void operator()(CURLM* multi) const;
    };

    bool Prepare(const RelayOptions& options);
    void Run();
    void Fail();
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* fetch);
    std::size_t Take(const char* data, std::size_t bytes);

    const std::string m_url;
    const std::string m_noProxy;
    StreamRing& m_ring;
    const Report m_report;
    std::unique_ptr<CURLM, MultiCleanup> m_multi;
    // Added to m_multi by Run and taken out again before it returns.
    std::unique_ptr<CURL, EasyCleanup> m_curl;
    std::atomic<bool> m_stopping{false};
    bool m_begun = false;
    std::thread m_thread;
};

}  // namespace platform
